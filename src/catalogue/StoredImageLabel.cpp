/*
 * Bridges the stored-picture lookup to a QLabel, turning the QImage it finds into a pixmap for
 * display.
 */
#include "catalogue/StoredImageLabel.h"

#include "catalogue/StoredImages.h"

#include <QLabel>
#include <QPixmap>

namespace bw::catalogue {

void GetImageFromDB(const QString &imageName, QLabel *picture)
{
    const QImage image = GetImageFromDB(imageName);
    if (!image.isNull())
        picture->setPixmap(QPixmap::fromImage(image));
}

} // namespace bw::catalogue
