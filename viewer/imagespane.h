#pragma once

#include "viewer/backdrop.h"
#include "viewer/iconimages.h"

#include <QWidget>

#include <optional>

class AnimationPane;
class ImageDelegate;
class ImageListModel;
class ImageListView;

// The images of the file shown: every image as a tile with its facts, in rows as wide as the
// pane, and an animated cursor playing above them. The list's selection follows the animation
// as it stops, and the animation shows the image the user chooses. The tiles zoom together.
class ImagesPane : public QWidget
{
    Q_OBJECT

public:
    explicit ImagesPane(QWidget *parent = nullptr);

    ImageListView &list() { return *m_list; }
    // The images shown, none while the pane is empty.
    const ImageListModel *model() const { return m_model; }

    // Shows the images, `choice` selected unless an animation shows another. Returns the
    // image selected.
    std::optional<ImagePlace> show(IconImages images, const QString &fileName,
                                   std::optional<ImagePlace> choice);
    void clear();
    // Plays an animated cursor that has more than one step.
    void playAnimation();
    // Scrolls the image's section into sight, its heading at the top.
    void showSectionOf(ImagePlace place);
    // The size that shows every image in rows at most `width` wide, without scrolling.
    QSize fittingSize(int width) const;

    // The image an animated cursor shows, or the one selected; none when neither has one.
    std::optional<ImagePlace> imageInSight() const;
    // The same when its picture is sound, none otherwise.
    std::optional<ImagePlace> soundImageInSight() const;
    // The animation stops on the image it shows, which the list then selects: what is saved,
    // copied or dragged is the image in sight.
    void holdStill();

    Backdrop backdrop() const;
    void setBackdrop(Backdrop backdrop);
    bool hotSpotsShown() const;
    void setHotSpotsShown(bool shown);

    // How many device pixels an image pixel covers, none until a zoom is chosen.
    std::optional<int> zoom() const;
    void zoomTo(int devicePixels);
    // A step from what the image in sight is shown at.
    void zoomBy(bool in);
    // The largest step at which the image in sight fits the pane.
    void zoomToFit();

signals:
    // Another image is in sight, or selected.
    void imageInSightChanged();
    void zoomChanged();
    // An animated cursor's pane came, or went: none.
    void animationChanged(AnimationPane *animation);

private:
    void showAnimation();
    void selectShownImage();
    void imageChosen();
    void dragShownImage();

    ImageListView *m_list;
    ImageDelegate *m_delegate;
    ImageListModel *m_model = nullptr;
    AnimationPane *m_animation = nullptr;
    // The list's selection follows the animation, and the animation the user's choice: a
    // change the pane makes itself is no choice.
    bool m_selectingShown = false;
};
