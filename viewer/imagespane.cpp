/*
 * Shows a file's images in a list and, for an animated cursor, a playing picture above it, and
 * keeps the two on the same image. show() replaces the model, the animation and the signal
 * connections, and clear() takes them down in an order that leaves no pointer dangling. While the
 * animation plays, the selection rests; when it stops or is stepped, selectShownImage() moves the
 * selection, and a choice in the list goes the other way through imageChosen(). The flag
 * m_selectingShown keeps the first from setting off the second. Zoom, backdrop and hot spot
 * settings live in the delegate and so outlast the file shown.
 */
#include "viewer/imagespane.h"

#include "viewer/animationpane.h"
#include "viewer/animationplayer.h"
#include "viewer/framepicture.h"
#include "viewer/imagedelegate.h"
#include "viewer/imagelistmodel.h"
#include "viewer/imagelistview.h"
#include "viewer/zoomsteps.h"

#include <QBoxLayout>
#include <QDrag>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace {
// Room a tile keeps around its picture, as the delegate lays it out.
constexpr int TileMargin = 8;
} // namespace

ImagesPane::ImagesPane(QWidget *parent)
    : QWidget(parent)
    , m_list(new ImageListView(this))
    , m_delegate(new ImageDelegate(m_list))
{
    m_list->setObjectName(QStringLiteral("images"));
    m_list->setAccessibleName(QStringLiteral("Images"));
    m_list->setItemDelegate(m_delegate);
    m_list->setFlow(QListView::LeftToRight);
    // Rows as wide as the window: no image is out of sight to the side.
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tiles can be taller than the pane, so scrolling by whole items would skip parts of them.
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
}

std::optional<ImagePlace> ImagesPane::show(IconImages images, const QString &fileName,
                                           std::optional<ImagePlace> choice)
{
    // Read before the images are moved into the model.
    const IconImages::Kind kind = images.kind();
    clear();
    m_model = new ImageListModel(std::move(images), fileName, this);
    m_list->setModel(m_model);
    if (kind == IconImages::Kind::AnimatedCursor)
        showAnimation();
    // The image the animation shows goes before the caller's choice, so the animation has to exist
    // by now.
    const std::optional<ImagePlace> shown =
        m_animation && m_animation->shownImage() ? m_animation->shownImage() : choice;
    // With neither, the default place is tried, though the caller is still told none.
    m_list->setCurrentIndex(m_model->indexOf(shown.value_or(ImagePlace())));
    // Connected after the first selection, which is thus not taken for a choice. It is done for
    // each file because setModel() gives the list a new selection model.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ImagesPane::imageChosen);
    return shown;
}

void ImagesPane::clear()
{
    // The animation goes first, as it was built on the model deleted below.
    delete m_animation;
    m_animation = nullptr;
    // Fetched before setModel(), which replaces the selection model without deleting the old one.
    QItemSelectionModel *selection = m_list->selectionModel();
    m_list->setModel(nullptr);
    delete selection;
    delete m_model;
    m_model = nullptr;
    emit animationChanged(nullptr);
}

void ImagesPane::playAnimation()
{
    // A single step has nothing to play.
    if (m_animation && m_animation->player().steps().size() > 1)
        m_animation->player().play();
}

void ImagesPane::showSectionOf(ImagePlace place)
{
    m_list->scrollTo(m_model->sectionStart(place.section), QAbstractItemView::PositionAtTop);
}

void ImagesPane::showAnimation()
{
    m_animation = new AnimationPane(*m_model, this);
    m_animation->setObjectName(QStringLiteral("animation"));
    // The list takes the room the picture leaves.
    qobject_cast<QBoxLayout *>(layout())->insertWidget(0, m_animation, 0);
    // The new picture takes over the settings made while there was no animation to receive them.
    FramePicture &picture = m_animation->picture();
    picture.setBackdrop(m_delegate->backdrop());
    picture.setHotSpotShown(m_delegate->hotSpotsShown());
    connect(&picture, &FramePicture::dragRequested, this, &ImagesPane::dragShownImage);
    // While playing, only the signal goes out, so the selection doesn't run along with the frames.
    // When still, as after a single step, the selection follows.
    connect(m_animation, &AnimationPane::shownImageChanged, this, [this] {
        if (m_animation->player().isPlaying())
            emit imageInSightChanged();
        else
            selectShownImage();
    });
    connect(&m_animation->player(), &AnimationPlayer::playingChanged, this, [this](bool playing) {
        if (!playing)
            selectShownImage();
    });
    emit animationChanged(m_animation);
}

QSize ImagesPane::fittingSize(int width) const
{
    const int frame = 2 * m_list->frameWidth();
    // The list keeps room for its scroll bar, and wraps a row that fills it exactly.
    QSize around(frame + m_list->verticalScrollBar()->sizeHint().width() + 1, frame);
    if (m_animation)
        around.rheight() += m_animation->sizeHint().height() + layout()->spacing();
    // The tiles as the list lays them out: a row each heading, the images in rows below it, as
    // many as fit when the list wraps.
    const int rowWidth = width - around.width();
    QSize content(0, 0);
    QSize row(0, 0);
    const auto endRow = [&] {
        // Rows stack, so heights add up while the widest row sets the width. An empty row adds
        // nothing, which makes it harmless to end one twice.
        content = QSize(std::max(content.width(), row.width()), content.height() + row.height());
        row = QSize(0, 0);
    };
    for (int index = 0; index < m_model->rowCount(); ++index) {
        const QModelIndex item = m_model->index(index);
        const QSize tile = m_list->sizeHintForIndex(item);
        // A heading closes the row before it and adds its height only; its text doesn't widen the
        // pane.
        if (item.data(ImageListModel::HeadingRole).toBool()) {
            endRow();
            content.rheight() += tile.height();
            continue;
        }
        // In a row width of 300, two tiles of 120 fit and the third, reaching 360, starts a new
        // row. A tile wider than the row still gets one, without an empty row before it.
        if (row.width() > 0 && row.width() + tile.width() > rowWidth)
            endRow();
        row = QSize(row.width() + tile.width(), std::max(row.height(), tile.height()));
    }
    // The last row is still open here.
    endRow();
    return content + around;
}

std::optional<ImagePlace> ImagesPane::imageInSight() const
{
    if (!m_model)
        return std::nullopt;
    // The selection lags behind while the animation plays, so the animation is asked first.
    return m_animation ? m_animation->shownImage() : m_model->placeOf(m_list->currentIndex());
}

std::optional<ImagePlace> ImagesPane::soundImageInSight() const
{
    const std::optional<ImagePlace> place = imageInSight();
    if (!place || !m_model->image(*place).isSound())
        return std::nullopt;
    return place;
}

void ImagesPane::holdStill()
{
    // The selecting is done by the playingChanged handler connected in showAnimation().
    if (m_animation)
        m_animation->player().pause();
}

void ImagesPane::selectShownImage()
{
    const std::optional<ImagePlace> shown = m_animation->shownImage();
    // setCurrentIndex() calls imageChosen() before it returns; the flag makes that skip the
    // animation, and is restored on leaving.
    const QScopedValueRollback selecting(m_selectingShown, true);
    // A frame without images has no place, so its tile is selected.
    m_list->setCurrentIndex(shown ? m_model->indexOf(*shown)
                                  : m_model->sectionStart(m_animation->shownFrame()));
    // Needed as well when the selection already stood there, since currentChanged then stays
    // silent.
    emit imageInSightChanged();
}

void ImagesPane::imageChosen()
{
    if (m_animation && !m_selectingShown) {
        // The image chosen shows in place of the animation, which stops there.
        const QModelIndex current = m_list->currentIndex();
        if (const std::optional<qsizetype> frame = m_model->sectionOf(current)) {
            const std::optional<ImagePlace> place = m_model->placeOf(current);
            // A frame's tile without images passes none, so that the frame is shown all the same.
            m_animation->showChoice(*frame, place ? std::optional(place->image) : std::nullopt);
        }
        // Paused only after the choice is shown: stopping selects the image the animation shows,
        // which would otherwise pull the selection back to the frame that was playing.
        m_animation->player().pause();
    }
    emit imageInSightChanged();
}

void ImagesPane::dragShownImage()
{
    // Stopped first, so that the image dragged is the one the user sees under the pointer.
    holdStill();
    const std::optional<ImagePlace> shown = imageInSight();
    if (!shown)
        return;
    // Null for an image that failed, which starts no drag.
    QMimeData *data = m_model->mimeData({m_model->indexOf(*shown)});
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag itself when it is over.
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(m_model->image(*shown).image));
    drag->exec(Qt::CopyAction);
}

Backdrop ImagesPane::backdrop() const
{
    return m_delegate->backdrop();
}

void ImagesPane::setBackdrop(Backdrop backdrop)
{
    m_delegate->setBackdrop(backdrop);
    m_list->viewport()->update();
    if (m_animation)
        m_animation->picture().setBackdrop(backdrop);
}

bool ImagesPane::hotSpotsShown() const
{
    return m_delegate->hotSpotsShown();
}

void ImagesPane::setHotSpotsShown(bool shown)
{
    m_delegate->setHotSpotsShown(shown);
    m_list->viewport()->update();
    if (m_animation)
        m_animation->picture().setHotSpotShown(shown);
}

std::optional<int> ImagesPane::zoom() const
{
    return m_delegate->zoom();
}

void ImagesPane::zoomTo(int devicePixels)
{
    m_delegate->setZoom(devicePixels);
    // The tiles' sizes depend on the zoom, so a repaint alone would not do.
    m_list->doItemsLayout();
    // The new layout moves the tiles, so the selected one is brought back into sight.
    if (m_list->currentIndex().isValid())
        m_list->scrollTo(m_list->currentIndex());
    emit zoomChanged();
}

void ImagesPane::zoomBy(bool in)
{
    const std::optional<ImagePlace> place = imageInSight();
    // Until a zoom is chosen, the step starts from the scale the image in sight is drawn at, or
    // from the first step when there is none.
    const int now = m_delegate->zoom().value_or(
        place ? ImageDelegate::devicePixelsPerPixel(m_model->image(*place).image.size(),
                                                    m_list->devicePixelRatioF())
              : ZoomSteps::Steps[0]);
    zoomTo(in ? ZoomSteps::larger(now) : ZoomSteps::smaller(now));
}

void ImagesPane::zoomToFit()
{
    const std::optional<ImagePlace> place = soundImageInSight();
    if (!place)
        return;
    const QSize room = m_list->viewport()->size() - QSize(2 * TileMargin, 2 * TileMargin);
    // Zoom counts device pixels but the viewport logical ones. A viewport 416 wide leaves 400
    // inside the margins, which at a ratio of 1.5 is 600 device pixels.
    zoomTo(ZoomSteps::fitting(m_model->image(*place).image.size(),
                              (QSizeF(room) * m_list->devicePixelRatioF()).toSize()));
}
