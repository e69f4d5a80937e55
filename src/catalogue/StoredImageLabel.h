#pragma once

#include <QString>

class QLabel;

namespace bw::catalogue {

// Shows the stored picture of that name (any case) in the label, setting
// BannerLink as GetImageFromDB does. Without a row, or when the picture cannot be
// read, the label keeps its picture.
void GetImageFromDB(const QString &imageName, QLabel *picture);

} // namespace bw::catalogue
