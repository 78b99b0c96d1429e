#pragma once

#include "viewer/iconimages.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

class QTimer;

// Where an animated cursor's play order stands, and its clock: while playing, each step shows
// for its own time (its jiffies of 1/60 s) and the next follows, the last one followed by the
// first again.
class AnimationPlayer : public QObject
{
    Q_OBJECT

public:
    // `steps` is never empty. The player starts at the first step, paused.
    explicit AnimationPlayer(QList<PlayStep> steps, QObject *parent = nullptr);

    const QList<PlayStep> &steps() const { return m_steps; }
    qsizetype currentStep() const { return m_current; }
    qsizetype currentFrame() const { return m_steps[m_current].frame; }
    bool isPlaying() const { return m_playing; }

    // How long a step shows, to the nearest millisecond.
    static std::chrono::milliseconds duration(const PlayStep &step);

    // The first step from the current one on, round the play order, that shows `frame`.
    std::optional<qsizetype> nextStepShowing(qsizetype frame) const;

    void play();
    void pause();
    void setPlaying(bool playing);
    // The next step, or the first after the last; playing goes on from it. The clock calls it
    // when a step's time is up.
    void showNextStep();
    void showPreviousStep();
    void showStep(qsizetype step);

signals:
    void stepChanged(qsizetype step);
    void playingChanged(bool playing);

private:
    // Starts the current step's time.
    void startClock();

    QList<PlayStep> m_steps;
    qsizetype m_current = 0;
    bool m_playing = false;
    QTimer *m_clock;
};
