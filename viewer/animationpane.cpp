#include "viewer/animationpane.h"

#include "toolkit/visiblename.h"
#include "viewer/animationplayer.h"
#include "viewer/framepicture.h"
#include "viewer/imagelistmodel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {
// The image of the frame to show in the place of `slot`'s: that one if it is sound, else the
// frame's largest sound one, else its first, which shows why it fails.
std::optional<qsizetype> imageIn(const IconSection &frame, std::optional<qsizetype> slot)
{
    if (slot && *slot < frame.images.size() && frame.images[*slot].isSound())
        return slot;
    if (const std::optional<qsizetype> largest = frame.largestSound())
        return largest;
    if (!frame.images.isEmpty())
        return 0;
    return std::nullopt;
}

// The room the largest of the frames' pictures takes.
QSize largestPicture(const IconImages &images)
{
    QSize largest(0, 0);
    for (const IconSection &frame : images.sections()) {
        for (const IconImage &image : frame.images) {
            if (image.form) {
                const QSize size(image.form->width, image.form->height);
                largest = largest.expandedTo(size * FramePicture::zoom(size));
            }
        }
    }
    return largest;
}

QString creditText(const IconImages &images)
{
    QStringList credit;
    if (!images.title().isEmpty())
        credit << QStringLiteral("“") + visibleName(images.title()) + QStringLiteral("”");
    if (!images.artist().isEmpty())
        credit << QStringLiteral("by ") + visibleName(images.artist());
    return credit.join(QLatin1Char(' '));
}
} // namespace

AnimationPane::AnimationPane(const ImageListModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_player(new AnimationPlayer(model.images().steps(), this))
    , m_picture(new FramePicture(this))
    , m_step(new QLabel(this))
{
    m_picture->setObjectName(QStringLiteral("framePicture"));
    m_picture->reserveRoom(largestPicture(model.images()));
    m_step->setObjectName(QStringLiteral("stepText"));
    m_step->setTextFormat(Qt::PlainText);
    auto *credit = new QLabel(creditText(model.images()), this);
    credit->setObjectName(QStringLiteral("credit"));
    credit->setTextFormat(Qt::PlainText);
    credit->setWordWrap(true);
    credit->setVisible(!credit->text().isEmpty());

    auto *texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(m_step);
    texts->addWidget(credit);
    texts->addStretch();
    // The picture keeps the room it needs, no more: the list below takes the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addLayout(texts, 1);

    connect(m_player, &AnimationPlayer::stepChanged, this, &AnimationPane::showStep);
    const std::optional<ImagePlace> first = model.images().firstShown();
    if (first && first->section == m_player->currentFrame())
        m_chosenPlace = first->image;
    showStep();
}

std::optional<ImagePlace> AnimationPane::shownImage() const
{
    if (!m_image)
        return std::nullopt;
    return ImagePlace{m_frame, *m_image};
}

void AnimationPane::showChoice(qsizetype frame, std::optional<qsizetype> image)
{
    if (const std::optional<qsizetype> step = m_player->nextStepShowing(frame)) {
        // The very image chosen is shown, not the one the step would show of its frame.
        const QSignalBlocker chosen(m_player);
        m_player->showStep(*step);
    }
    m_chosenPlace = image;
    showFrame(frame, image);
}

void AnimationPane::showStep()
{
    const qsizetype frame = m_player->currentFrame();
    showFrame(frame, imageIn(m_model.images().sections()[frame], m_chosenPlace));
}

void AnimationPane::showFrame(qsizetype frame, std::optional<qsizetype> image)
{
    m_frame = frame;
    m_image = image;
    const QString frameNumber = QString::number(frame + 1);
    if (image) {
        const IconImage &shown = m_model.image({frame, *image});
        m_picture->showFrame(shown.image, shown.hotSpot, shown.failure);
    } else {
        m_picture->showFrame({}, std::nullopt, m_model.images().sections()[frame].failure);
    }
    // The frame's tile in the list, or its image's, names the picture to a screen reader.
    const QModelIndex tile = image ? m_model.indexOf({frame, *image}) : m_model.sectionStart(frame);
    m_picture->setAccessibleName(tile.data(Qt::AccessibleTextRole).toString());
    m_picture->setAccessibleDescription(tile.data(Qt::AccessibleDescriptionRole).toString());
    if (m_player->currentFrame() == frame)
        m_step->setText(QStringLiteral("Step ") + QString::number(m_player->currentStep() + 1) +
                        QStringLiteral(" of ") + QString::number(m_player->steps().size()) +
                        QStringLiteral(" · frame ") + frameNumber);
    else
        m_step->setText(QStringLiteral("Frame ") + frameNumber +
                        QStringLiteral(" · not in the play order"));
    emit shownImageChanged();
}
