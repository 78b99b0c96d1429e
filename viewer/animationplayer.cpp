/*
 * Moves through a fixed, non-empty list of steps and keeps time with a single-shot timer. Each
 * timeout shows the next step, and showing a step while playing starts the timer again, so
 * playback is a chain of single shots that ends when the timer is stopped. Moves by the clock and
 * by callers both end in showStep, the one place that changes the current index.
 */
#include "viewer/animationplayer.h"

#include <QTimer>

#include <algorithm>

AnimationPlayer::AnimationPlayer(QList<PlayStep> steps, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_clock(new QTimer(this))
{
    Q_ASSERT(!m_steps.isEmpty());
    m_clock->setObjectName(QStringLiteral("stepClock"));
    m_clock->setSingleShot(true);
    // The steps' times are the file's own; a coarse timer would move each by up to a twentieth.
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &AnimationPlayer::showNextStep);
}

std::chrono::milliseconds AnimationPlayer::duration(const PlayStep &step)
{
    // Adding 30, half the divisor, rounds to the nearest millisecond: 10 jiffies give 10030 / 60 =
    // 167. The 64-bit product leaves room for large counts.
    return std::chrono::milliseconds((qint64(step.jiffies) * 1000 + 30) / 60);
}

std::optional<qsizetype> AnimationPlayer::nextStepShowing(qsizetype frame) const
{
    // Offset 0 is the current step itself, so a frame already showing keeps its step.
    for (qsizetype offset = 0; offset < m_steps.size(); ++offset) {
        const qsizetype step = (m_current + offset) % m_steps.size();
        if (m_steps[step].frame == frame)
            return step;
    }
    return std::nullopt;
}

void AnimationPlayer::play()
{
    setPlaying(true);
}

void AnimationPlayer::pause()
{
    setPlaying(false);
}

void AnimationPlayer::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    // Resuming gives the current step its whole time again; what was left at the pause is not
    // kept.
    if (playing)
        startClock();
    else
        m_clock->stop();
    emit playingChanged(playing);
}

void AnimationPlayer::showNextStep()
{
    showStep((m_current + 1) % m_steps.size());
}

void AnimationPlayer::showPreviousStep()
{
    // Adding the size first keeps the dividend from going negative: from step 0 of 5, (0 + 5 - 1)
    // % 5 = 4.
    showStep((m_current + m_steps.size() - 1) % m_steps.size());
}

void AnimationPlayer::showStep(qsizetype step)
{
    m_current = std::clamp<qsizetype>(step, 0, m_steps.size() - 1);
    // A step shown while playing gets its whole time, however long the one before had left.
    if (m_playing)
        startClock();
    emit stepChanged(m_current);
}

void AnimationPlayer::startClock()
{
    m_clock->start(duration(m_steps[m_current]));
}
