// The picture reader's helper prepares the decoder of a format before it shuts itself in and
// can load nothing after: the decoder it prepares has to be the one that decodes, for every
// format and every way a picture comes (a file, bytes with an address).
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImageDecoding.h"
#include "platform/imaging/PictureReader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;
using codecs::Format;

namespace {

QImage samplePicture()
{
    QImage img(12, 7, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, ((x + y) % 2) ? 0xFFFFFFFF : 0xFF000000);
    return img;
}

// A 4 x 2 GIF made by another program (the program writes no GIF).
const QByteArray kGif = QByteArray::fromHex(
    "47494638396104000200f200000000000a141eff0000c8643200ff000000ffffffff00000021f904010000070021ff0b496d"
    "6167654d616769636b0d67616d6d613d302e3435343535002c0000000004000200000306285406312701003b");

class PictureFormats : public testing::Test {
protected:
    // A file of the format, named with its extension.
    QString sample(Format format, const QString &extension)
    {
        const QString path = dir.filePath(QStringLiteral("sample.") + extension);
        if (format == Format::Gif) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(kGif) == kGif.size());
            return path;
        }
        static const QHash<Format, int> saveTypes = {
            {Format::Jpeg, SaveType::Jpeg}, {Format::Png, SaveType::Png}, {Format::Bmp, SaveType::Bmp},
            {Format::Tiff, SaveType::Tiff}, {Format::Psd, SaveType::Psd}, {Format::Pcx, SaveType::Pcx},
            {Format::Tga, SaveType::Tga},   {Format::Wbmp, SaveType::Wbmp}, {Format::Wmf, SaveType::Wmf},
            {Format::Emf, SaveType::Emf},
        };
        EXPECT_TRUE(saveTypes.contains(format)) << "no sample for " << extension.toStdString();
        EXPECT_TRUE(saveImageFile(path, samplePicture(), saveTypes.value(format)).ok) << extension.toStdString();
        return path;
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureFormats, TheDecoderPreparedIsTheOneThatDecodesEveryFormat)
{
    for (const codecs::PictureFormat &row : codecs::pictureFormats()) {
        for (const QString &extension : QString::fromLatin1(row.extensions).split(u' ')) {
            SCOPED_TRACE(extension.toStdString());
            EXPECT_EQ(codecs::formatForExtension(extension.toUpper()), row.format);
            EXPECT_NE(row.decoder, Decoder::None);
            const QString path = sample(row.format, extension);
            const QByteArray bytes = bytesOf(path);
            EXPECT_EQ(decodedFormat(bytes, path, true).format, row.format);
            const QString address = QStringLiteral("http://host/covers/sample.") + extension + QStringLiteral("?size=big");
            EXPECT_EQ(decodedFormat(bytes, address, false).format, row.format);
            // The helper prepares by that row, shuts itself in and decodes: a decoder it did not
            // prepare could load nothing.
            QImage fromFile, fromData;
            const CodecResult file = loadImageFile(path, fromFile);
            EXPECT_TRUE(file.ok) << file.message.toStdString();
            const CodecResult data = loadImageData(bytes, address, fromData);
            EXPECT_TRUE(data.ok) << data.message.toStdString();
            EXPECT_FALSE(fromFile.isNull());
            EXPECT_EQ(fromFile, fromData);
        }
    }
}

TEST_F(PictureFormats, ContentDecidesWhereItCanAndAMissingSignatureDecodesNothing)
{
    const QByteArray png = bytesOf(sample(Format::Png, QStringLiteral("png")));
    const QByteArray tga = bytesOf(sample(Format::Tga, QStringLiteral("tga")));
    const QByteArray noSignature(200, 'x');
    const struct {
        const QByteArray &bytes;
        const char *name;
        bool fromFile;
        Format decoded;
    } cases[] = {
        {png, "cover.jpg", true, Format::Png},        // the content's format over the name's
        {png, "cover.tla", true, Format::Png},        // a preview reads by content
        {png, "http://host/cover.php?id=3", false, Format::Png},
        {tga, "cover.tga", true, Format::Tga},        // no signature: the name's format
        {tga, "http://host/cover.TGA#top", false, Format::Tga},
        {tga, "http://host/cover.php?id=3", false, Format::Unknown},
        {noSignature, "cover.jpg", true, Format::Unknown}, // a JPEG always begins with its signature
        {noSignature, "cover.psd", true, Format::Unknown},
        {noSignature, "cover.pcx", true, Format::Pcx},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const codecs::PictureFormat &row = decodedFormat(c.bytes, QString::fromLatin1(c.name), c.fromFile);
        EXPECT_EQ(row.format, c.decoded);
        EXPECT_EQ(row.decoder == Decoder::None, c.decoded == Format::Unknown);
    }
}
