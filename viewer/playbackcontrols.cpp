#include "viewer/playbackcontrols.h"

#include "viewer/animationpane.h"
#include "viewer/animationplayer.h"
#include "viewer/framepicture.h"
#include "viewer/vieweractions.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

PlaybackControls::PlaybackControls(ViewerActions &actions)
    : QObject(&actions)
    , m_actions(actions)
{
    connect(m_actions.playPause, &QAction::triggered, this,
            [this] { m_pane->player().setPlaying(!m_pane->player().isPlaying()); });
    connect(m_actions.previousStep, &QAction::triggered, this, [this] {
        m_pane->player().pause();
        m_pane->player().showPreviousStep();
    });
    connect(m_actions.nextStep, &QAction::triggered, this, [this] {
        m_pane->player().pause();
        m_pane->player().showNextStep();
    });
    update();
}

void PlaybackControls::setPane(AnimationPane *pane)
{
    m_pane = pane;
    if (m_pane) {
        // On the picture itself, the arrow keys step as well.
        for (QAction *action : {m_actions.previousStep, m_actions.nextStep}) {
            const Qt::Key key = action == m_actions.nextStep ? Qt::Key_Right : Qt::Key_Left;
            auto *shortcut = new QShortcut(QKeySequence(key), &m_pane->picture());
            shortcut->setContext(Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
        }
        connect(&m_pane->player(), &AnimationPlayer::playingChanged, this,
                &PlaybackControls::update);
    }
    const bool shown = m_pane != nullptr;
    m_actions.playMenu->menuAction()->setVisible(shown);
    m_actions.playBar->setVisible(shown);
    update();
}

void PlaybackControls::update()
{
    const bool playing = m_pane && m_pane->player().isPlaying();
    m_actions.playPause->setText(playing ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
    m_actions.playPause->setIcon(m_actions.playBar->style()->standardIcon(
        playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    // One step has nothing to play.
    const bool steps = m_pane && m_pane->player().steps().size() > 1;
    for (QAction *action : {m_actions.playPause, m_actions.previousStep, m_actions.nextStep})
        action->setEnabled(steps);
}
