#include "viewer/keptselection.h"

#include <algorithm>

std::optional<ImagePlace> KeptSelection::placeIn(const IconImages &images) const
{
    const QList<IconSection> &sections = images.sections();
    const auto sameForm = [this](const IconImage &image) {
        return image.isSound() && image.form == form;
    };
    QList<qsizetype> order{section};
    for (qsizetype other = 0; other < sections.size(); ++other)
        order << other;
    for (const qsizetype candidate : order) {
        if (candidate >= sections.size())
            continue;
        const QList<IconImage> &candidates = sections[candidate].images;
        const auto found = std::find_if(candidates.cbegin(), candidates.cend(), sameForm);
        if (found != candidates.cend())
            return ImagePlace{candidate, found - candidates.cbegin()};
    }
    return std::nullopt;
}
