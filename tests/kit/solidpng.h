// A PNG file of one colour, as the kit's picture resources hold them.
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <vector>

namespace kitpicture {

inline std::vector<unsigned char> SolidPng(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(data.begin(), data.end());
}

}  // namespace kitpicture
