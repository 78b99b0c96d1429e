#pragma once

#include <QObject>

class AnimationPane;
class ViewerActions;

// The Play menu and tool bar at work on an animated cursor's pane: Play or Pause as it plays,
// a step back or on (which pauses), and the arrow keys on the picture doing the same. They show
// while there is a pane, and are enabled when it has more than one step to play.
class PlaybackControls : public QObject
{
    Q_OBJECT

public:
    explicit PlaybackControls(ViewerActions &actions);

    // The pane played, none once it is gone.
    void setPane(AnimationPane *pane);

private:
    void update();

    ViewerActions &m_actions;
    AnimationPane *m_pane = nullptr;
};
