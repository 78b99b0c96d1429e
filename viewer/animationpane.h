#pragma once

#include "viewer/iconimages.h"

#include <QWidget>

#include <optional>

class AnimationPlayer;
class FramePicture;
class ImageListModel;
class QLabel;

// An animated cursor as it plays: the frame of the step that stands, enlarged, with which step
// and frame it is, and the cursor's title and artist. Of a frame that holds several images it
// shows the one in the place of the image chosen last, so that a size once chosen plays on,
// past a frame whose image of that size is damaged.
class AnimationPane : public QWidget
{
    Q_OBJECT

public:
    // The model's images must be an animated cursor's, and outlive the pane. Every frame is
    // listed among them: the decoder reads a few hundred images of a cursor's frames together
    // at most, far fewer than a file lists.
    explicit AnimationPane(const ImageListModel &model, QWidget *parent = nullptr);

    AnimationPlayer &player() { return *m_player; }
    FramePicture &picture() { return *m_picture; }

    qsizetype shownFrame() const { return m_frame; }
    // The image shown; none when its frame has none.
    std::optional<ImagePlace> shownImage() const;
    // Shows the frame's image (none for a frame without images), and as the step the first
    // from the current one on that shows the frame.
    void showChoice(qsizetype frame, std::optional<qsizetype> image);

signals:
    // Another image is shown.
    void shownImageChanged();

private:
    // Shows the current step's frame.
    void showStep();
    void showFrame(qsizetype frame, std::optional<qsizetype> image);

    const ImageListModel &m_model;
    AnimationPlayer *m_player;
    FramePicture *m_picture;
    QLabel *m_step;
    qsizetype m_frame = 0;
    std::optional<qsizetype> m_image;
    // Where in its frame the image chosen last lies, which each frame's image is looked for at.
    std::optional<qsizetype> m_chosenPlace;
};
