// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "converter.h"

namespace {

// Outcome of one in-process converter run: the status it returned and the full text it wrote to
// its output and error streams.
struct RunResult {
    int status;
    QString out;
    QString err;
};

// Calls keldar::nconvert::Run directly rather than starting the program, with both streams writing
// into strings, so tests can match status codes and message fragments.
RunResult RunConverter(const QStringList& arguments) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = keldar::nconvert::Run(arguments, outStream, errStream);
    return {status, out, err};
}

// Builds the command line the screenshot command sends: PNG output, 240,240,240 as the transparent
// colour, a colour count, then the flags, with the file always last. With the default flags the
// list has 11 entries, so the "no file" row's mid(0, 10) drops only the file name.
QStringList Options(const QString& file, const QStringList& flags = {"-quiet", "-D"},
                    int colours = 256) {
    return QStringList{"-out", "png", "-transpcolor", "240",
                       "240",  "240", "-colors",      QString::number(colours)} +
           flags + QStringList{file};
}

// A picture like a screenshot: the window's grey background around a colour gradient with far
// more colours than a palette holds.
QImage Screenshot() {
    // The gradient covers x 16..79 and y 8..55, leaving a grey border of 16 pixels at the sides
    // and 8 at the top and bottom. Its red channel, x * 3, never exceeds 237, so no gradient pixel
    // equals the 240,240,240 key colour and only the border should turn transparent.
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240));
    for (int y = 8; y < 56; ++y) {
        for (int x = 16; x < 80; ++x) {
            image.setPixel(x, y, qRgb(x * 3, y * 4, (x + y) * 2));
        }
    }
    return image;
}

// The screenshot encoded as BMP in memory, so the damaged-input rows can change one header field
// of a valid bitmap at a time.
QByteArray BitmapBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Screenshot().save(&buffer, "BMP");
    return bytes;
}

// The bitmap with a little-endian field of `width` bytes at `offset` set to `value`.
QByteArray WithField(QByteArray bytes, int offset, int width, qint64 value) {
    // Writes the low byte first. For example, value 0x0102 with width 2 sets bytes[offset] to 0x02
    // and bytes[offset + 1] to 0x01. A negative value such as -65 is stored in its
    // two's-complement form over the given width.
    for (int i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// An 8-bit bitmap of two colours, run-length coded (RLE8) with `data`; `imageBytes` is the
// header's size of the pixel data (0 is allowed for uncompressed bitmaps only).
QByteArray Rle8Bitmap(int width, int height, const QByteArray& data, qint64 imageBytes) {
    // A 14-byte file header, a 40-byte info header and 8 bytes for two 4-byte palette entries.
    // Every byte starts at zero, so only the fields set below and the second palette entry differ
    // from zero.
    QByteArray bytes(14 + 40 + 8, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // File size field: the 62 header bytes plus the appended run-length data.
    bytes = WithField(bytes, 2, 4, bytes.size() + data.size());
    // Offset of the pixel data: 62, because the data is appended directly after the palette.
    bytes = WithField(bytes, 10, 4, bytes.size());
    bytes = WithField(bytes, 14, 4, 40);
    bytes = WithField(bytes, 18, 4, width);
    bytes = WithField(bytes, 22, 4, height);
    // One plane and 8 bits per pixel, as an RLE8 bitmap requires.
    bytes = WithField(bytes, 26, 2, 1);
    bytes = WithField(bytes, 28, 2, 8);
    bytes = WithField(bytes, 30, 4, 1);  // RLE8
    // deletesTheInputOnlyAfterSuccess expects the conversion to succeed even when this field is 0.
    bytes = WithField(bytes, 34, 4, imageBytes);
    bytes = WithField(bytes, 46, 4, 2);         // colours used
    bytes = WithField(bytes, 58, 4, 0xFFFFFF);  // the second: white
    return bytes + data;
}

// Two rows of four pixels: a run of white, end of line, a run of black, end of bitmap.
const QByteArray kRle8Rows = QByteArray::fromHex(
    "0401"
    "0000"
    "0400"
    "0001");

}  // namespace

// Qt Test runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class NconvertTest : public QObject {
    Q_OBJECT

private slots:
    void refusesOtherCommandLines_data();
    void refusesOtherCommandLines();
    void namesThePngAfterTheInput_data();
    void namesThePngAfterTheInput();
    void makesTheKeyColourTransparentAndKeepsTheRest();
    void reducesToTheColourCount_data();
    void reducesToTheColourCount();
    void deletesTheInputOnlyAfterSuccess_data();
    void deletesTheInputOnlyAfterSuccess();
    void refusesADamagedOrUnreadableInput_data();
    void refusesADamagedOrUnreadableInput();
    void programReportsARefusal();
    void linkAtThePngNameIsReplacedNotFollowed();

private:
    // Lives as long as the test object, so files written by one test stay there for the later
    // ones. Tests that use it pick distinct file names, such as "few colours.bmp" and
    // "gradient16.bmp".
    QTemporaryDir m_dir;
};

// Every row must be refused with a usage message. The rows cover argument counts, values out of
// range, option order, unknown flags and the file argument.
void NconvertTest::refusesOtherCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    const QString f = "shot.bmp";
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("only the file") << QStringList{f};
    QTest::newRow("other format") << QStringList{
        "-out", "jpeg", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", f};
    // 256 is one past the largest colour component.
    QTest::newRow("colour component too large")
        << QStringList{"-out", "png", "-transpcolor", "240", "256", "240", "-colors", "256", f};
    QTest::newRow("colour component not a number")
        << QStringList{"-out", "png", "-transpcolor", "240", "x", "240", "-colors", "256", f};
    QTest::newRow("two colour components")
        << QStringList{"-out", "png", "-transpcolor", "240", "240", "-colors", "256", f};
    // No flags at all. The colour counts 1 and 257 lie just outside the counts 2 and 256 that
    // reducesToTheColourCount accepts.
    QTest::newRow("one colour") << Options(f, {}, 1);
    QTest::newRow("too many colours") << Options(f, {}, 257);
    QTest::newRow("options out of order")
        << QStringList{"-transpcolor", "240", "240", "240", "-out", "png", "-colors", "256", f};
    QTest::newRow("unknown option") << Options(f, {"-quiet", "-v"});
    // The two flags are accepted only in the order -quiet, then -D.
    QTest::newRow("-D before -quiet") << Options(f, {"-D", "-quiet"});
    QTest::newRow("no file") << Options(f).mid(0, 10);
    QTest::newRow("two files") << Options(f) + QStringList{"other.bmp"};
    // An empty string stands where the file name goes.
    QTest::newRow("empty file name") << Options(QString());
}

void NconvertTest::refusesOtherCommandLines() {
    QFETCH(QStringList, arguments);
    // A real bitmap is written under the relative name the rows use. The rows must then be refused
    // for their syntax, not for a missing file.
    const QString input = m_dir.filePath("shot.bmp");
    QVERIFY(Screenshot().save(input, "BMP"));
    // The refused command names the file by a relative path; make sure the refusal is not
    // merely a missing file.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    const RunResult result = RunConverter(arguments);
    // Status 2 marks a usage refusal. Conversions that fail return 1 in the later tests.
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains("usage:"), qPrintable(result.err));
    // The input survives even in rows that carry -D, and no PNG appears.
    QVERIFY(QFile::exists(input));
    QVERIFY(!QFile::exists(m_dir.filePath("shot.png")));
}

// Only the last extension of the file name is replaced. A dot that starts the name or sits in a
// directory name is not treated as an extension. A trailing dot counts as an empty extension.
void NconvertTest::namesThePngAfterTheInput_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("png");
    QTest::newRow("extension replaced") << "shots/pass1.bmp"
                                        << "shots/pass1.png";
    QTest::newRow("last extension only") << "shots/pass1.kss.bmp"
                                         << "shots/pass1.kss.png";
    QTest::newRow("no extension") << "shots/c"
                                  << "shots/c.png";
    QTest::newRow("dot only in a directory") << "a.b/longca"
                                             << "a.b/longca.png";
    QTest::newRow("hidden file") << "shots/.bmp"
                                 << "shots/.bmp.png";
    QTest::newRow("trailing dot") << "shots/c."
                                  << "shots/c.png";
    QTest::newRow("blanks kept") << "my shots/pass 1.bmp"
                                 << "my shots/pass 1.png";
}

void NconvertTest::namesThePngAfterTheInput() {
    QFETCH(QString, input);
    QFETCH(QString, png);
    // The name is computed from the path alone. No file has to exist.
    QCOMPARE(keldar::nconvert::PngPathFor(input), png);
}

void NconvertTest::makesTheKeyColourTransparentAndKeepsTheRest() {
    // Few colours: they fit the palette and must come out exactly.
    QImage image(4, 2, QImage::Format_RGB32);
    // Besides the exact key colour, the list holds near misses one step off in a single channel
    // (240,240,241 and 239,240,240). These must stay opaque and unchanged.
    const QRgb pixels[] = {qRgb(240, 240, 240), qRgb(0, 0, 0),       qRgb(255, 0, 0),
                           qRgb(240, 240, 241), qRgb(240, 240, 240), qRgb(1, 2, 3),
                           qRgb(255, 255, 255), qRgb(239, 240, 240)};
    for (int i = 0; i < 8; ++i) {
        // Index i maps to x = i % 4 and y = i / 4. For example, i = 5 is pixel (1, 1).
        image.setPixel(i % 4, i / 4, pixels[i]);
    }
    const QString input = m_dir.filePath("few colours.bmp");
    QVERIFY(image.save(input, "BMP"));

    // The default flags include -D, so the bitmap is deleted and only the PNG with the blank kept
    // in its name remains.
    QCOMPARE(RunConverter(Options(input)).status, 0);
    const QImage png(m_dir.filePath("few colours.png"));
    QCOMPARE(png.size(), image.size());
    for (int i = 0; i < 8; ++i) {
        const QRgb pixel = png.pixel(i % 4, i / 4);
        // Only pixels of exactly the key colour must be transparent. The colour value of a
        // transparent pixel is not checked.
        if (pixels[i] == qRgb(240, 240, 240)) {
            QVERIFY2(qAlpha(pixel) == 0, qPrintable(QString("pixel %1 stays opaque").arg(i)));
        } else {
            QVERIFY2(pixel == pixels[i], qPrintable(QString("pixel %1 changed").arg(i)));
        }
    }
}

void NconvertTest::reducesToTheColourCount_data() {
    QTest::addColumn<int>("colours");
    QTest::newRow("256") << 256;
    QTest::newRow("16") << 16;
    QTest::newRow("2") << 2;
}

void NconvertTest::reducesToTheColourCount() {
    QFETCH(int, colours);
    const QImage image = Screenshot();
    // Each row uses its own file name because m_dir also holds the files of earlier rows and
    // tests.
    const QString input = m_dir.filePath(QString("gradient%1.bmp").arg(colours));
    QVERIFY(image.save(input, "BMP"));

    QCOMPARE(RunConverter(Options(input, {"-quiet", "-D"}, colours)).status, 0);
    const QImage png(m_dir.filePath(QString("gradient%1.png").arg(colours)));
    QCOMPARE(png.size(), image.size());

    // seen also takes the value of transparent pixels. The count checked against colours therefore
    // includes the transparent entry.
    QSet<QRgb> seen;
    qint64 error = 0;
    qint64 opaque = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const QRgb before = image.pixel(x, y);
            const QRgb after = png.pixel(x, y);
            seen.insert(after);
            // Transparency must match the key colour in both directions: every grey pixel is
            // transparent and no other pixel is.
            QCOMPARE(qAlpha(after) == 0, before == qRgb(240, 240, 240));
            if (qAlpha(after) != 0) {
                // The absolute differences are summed over the three channels. For example,
                // 10,20,30 against 12,18,30 adds 4.
                error += qAbs(qRed(after) - qRed(before)) + qAbs(qGreen(after) - qGreen(before)) +
                         qAbs(qBlue(after) - qBlue(before));
                ++opaque;
            }
        }
    }
    QVERIFY2(seen.size() <= colours, qPrintable(QString("%1 colours").arg(seen.size())));
    // A palette fitted to the picture stays close to it; a fixed palette (a 6x6x6 colour cube,
    // steps of 51) would be off by about 38 summed over the three channels.
    if (colours == 256) {
        // Integer mean over the opaque pixels. opaque is never zero here because the gradient
        // alone has 64 x 48 = 3072 pixels.
        QVERIFY2(error / opaque < 16, qPrintable(QString("mean error %1").arg(error / opaque)));
    }
}

// Each row sets up an input and states the expected exit status, whether the input survives and
// whether a PNG file appears.
void NconvertTest::deletesTheInputOnlyAfterSuccess_data() {
    QTest::addColumn<QByteArray>("inputBytes");  // empty: a real bitmap
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<bool>("blockThePng");  // a directory stands where the PNG goes
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("inputKept");
    QTest::addColumn<bool>("pngWritten");

    const QStringList both{"-quiet", "-D"};
    QTest::newRow("converted and deleted")
        << QByteArray() << "ok.bmp" << false << both << 0 << false << true;
    QTest::newRow("kept without -D")
        << QByteArray() << "keep.bmp" << false << QStringList{"-quiet"} << 0 << true << true;
    QTest::newRow("not an image") << QByteArray("BM this is no bitmap") << "bad.bmp" << false
                                  << both << 1 << true << false;
    // QByteArray("") is empty but not null. The row therefore writes a zero-length file instead of
    // a screenshot.
    QTest::newRow("empty file") << QByteArray("") << "empty.bmp" << false << both << 1 << true
                                << false;
    // A directory at the PNG path makes the write fail. The input must then survive despite -D.
    QTest::newRow("PNG cannot be written")
        << QByteArray() << "blocked.bmp" << true << both << 1 << true << false;
    // For a .png input, PngPathFor returns the input's own path. The run must be refused with
    // status 1 and leave the file as it was.
    QTest::newRow("input already a PNG")
        << QByteArray() << "self.png" << false << both << 1 << true << false;
    QTest::newRow("run-length coded, size 0 in its header")
        << Rle8Bitmap(4, 2, kRle8Rows, 0) << "rle.bmp" << false << both << 0 << false << true;
}

void NconvertTest::deletesTheInputOnlyAfterSuccess() {
    QFETCH(QByteArray, inputBytes);
    QFETCH(QString, inputName);
    QFETCH(bool, blockThePng);
    QFETCH(QStringList, flags);
    QFETCH(int, status);
    QFETCH(bool, inputKept);
    QFETCH(bool, pngWritten);

    // A fresh directory for each row, so the entry count at the end sees only this row's files.
    QTemporaryDir dir;
    const QString input = dir.filePath(inputName);
    // isNull, not isEmpty: a null array means a real bitmap, and an empty one a zero-length file.
    if (inputBytes.isNull()) {
        // Saves in PNG format when the name ends in .png, so the "input already a PNG" row holds a
        // real PNG image.
        QVERIFY(Screenshot().save(input, inputName.endsWith(".png") ? "PNG" : "BMP"));
    } else {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(inputBytes);
    }
    const QString png = keldar::nconvert::PngPathFor(input);
    if (blockThePng) {
        QVERIFY(QDir().mkdir(png));
    }
    // The input's bytes before the run, used to prove that a kept input was not rewritten. The
    // value is empty if the file cannot be opened.
    const QByteArray before = [&input] {
        QFile file(input);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const RunResult result = RunConverter(Options(input, flags));
    QCOMPARE(result.status, status);
    // Error text appears exactly when the status is not 0. A successful run with -quiet writes
    // nothing to the error stream.
    QCOMPARE(result.err.isEmpty(), status == 0);
    QCOMPARE(QFile::exists(input), inputKept);
    if (inputKept) {
        QFile file(input);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == before, "the input was changed");
    }
    // When input and PNG share one path, isFile would report the kept input, so the PNG check is
    // skipped.
    if (input != png) {
        QCOMPARE(QFileInfo(png).isFile(), pngWritten);
    }
    // Nothing but the input and the PNG (or the blocking directory) is left behind.
    QVERIFY(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() <=
        2);
}

// Each row gives the file's bytes, what stands at the input path, and a fragment the error message
// must contain.
void NconvertTest::refusesADamagedOrUnreadableInput_data() {
    QTest::addColumn<QByteArray>("inputBytes");
    QTest::addColumn<QString>("kind");  // "file", "directory", "missing" or "unreadable"
    QTest::addColumn<QString>("reason");

    const QByteArray bitmap = BitmapBytes();
    QTest::newRow("pixel data cut short") << bitmap.left(bitmap.size() - 100) << "file"
                                          << "shorter than its bitmap header";
    QTest::newRow("only the headers") << bitmap.left(54) << "file"
                                      << "shorter";
    QTest::newRow("cut inside the header") << bitmap.left(30) << "file"
                                           << "inside its bitmap header";
    // Width 97 is one more than the 96 columns the data holds.
    QTest::newRow("wider than its data") << WithField(bitmap, 18, 4, 97) << "file"
                                         << "shorter than its bitmap header";
    // A negative height marks a top-down bitmap. 65 rows is one more than the 64 that are present.
    QTest::newRow("taller than its data, top-down") << WithField(bitmap, 22, 4, -65) << "file"
                                                    << "shorter than its bitmap header";
    // The reason is empty, and every text contains an empty string. Only the status and the other
    // checks apply to this row.
    QTest::newRow("more bits per pixel than its data") << WithField(bitmap, 28, 2, 32) << "file"
                                                       << "";
    // The pixel data is set to start at the end of the file, so no pixel bytes follow the offset.
    QTest::newRow("pixel data past the end") << WithField(bitmap, 10, 4, bitmap.size()) << "file"
                                             << "shorter than its bitmap header";
    // Offset 20 lies inside the 54 bytes of headers.
    QTest::newRow("pixel data inside the header") << WithField(bitmap, 10, 4, 20) << "file"
                                                  << "inside its header";
    QTest::newRow("no such bit count") << WithField(bitmap, 28, 2, 7) << "file"
                                       << "7 bits";
    QTest::newRow("JPEG compression") << WithField(bitmap, 30, 4, 4) << "file"
                                      << "compression";
    // The message is expected to give the size as "0 x 64".
    QTest::newRow("zero width") << WithField(bitmap, 18, 4, 0) << "file"
                                << "0 x 64";
    // Four bytes of run-length data cover 4 of the 8 pixels, as the expected message states.
    QTest::newRow("run-length data cut short, size 0 in its header")
        << Rle8Bitmap(4, 2, kRle8Rows.left(4), 0) << "file"
        << "run-length data ends after 4 of 8 pixels";
    // Keeps one byte of the next two-byte code, so the data stops in the middle of a code.
    QTest::newRow("run-length data cut inside a run")
        << Rle8Bitmap(4, 2, kRle8Rows.left(5), 0) << "file"
        << "run-length data ends after 4 of 8 pixels";
    // The header's size field agrees with the shortened data, so the size field alone cannot
    // reveal the cut.
    QTest::newRow("run-length data cut short, its size as the header gives")
        << Rle8Bitmap(4, 2, kRle8Rows.left(4), 4) << "file"
        << "run-length data ends after 4 of 8 pixels";
    // Compression 3 (bit fields) at 16 bits per pixel, with no colour masks stored after the
    // header.
    QTest::newRow("bit fields without their colour masks")
        << WithField(WithField(bitmap, 30, 4, 3), 28, 2, 16) << "file"
        << "no colour masks";
    QTest::newRow("directory") << QByteArray() << "directory"
                               << "is a directory";
    QTest::newRow("missing") << QByteArray() << "missing"
                             << "no such file";
    QTest::newRow("unreadable") << bitmap << "unreadable"
                                << "permission denied";
}

void NconvertTest::refusesADamagedOrUnreadableInput() {
    QFETCH(QByteArray, inputBytes);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Root can read a file even without read permission, so the "unreadable" row cannot fail for
    // root.
    if (kind == "unreadable" && ::geteuid() == 0) {
        QSKIP("every file is readable for root");
    }

    QTemporaryDir dir;
    const QString input = dir.filePath("shot.bmp");
    if (kind == "directory") {
        QVERIFY(QDir().mkdir(input));
    } else if (kind != "missing") {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(inputBytes);
        file.close();
        if (kind == "unreadable") {
            // The owner may only write, so opening the file for reading fails with permission
            // denied.
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        }
    }

    const RunResult result = RunConverter(Options(input));
    QCOMPARE(result.status, 1);
    // The message must name the real cause, and the "File not found" text must not appear for any
    // of these failures.
    QVERIFY2(result.err.contains(reason), qPrintable(result.err));
    QVERIFY2(!result.err.contains("File not found"), qPrintable(result.err));
    // Options(input) includes -quiet, so nothing may reach standard output.
    QVERIFY(result.out.isEmpty());
    // No PNG may be left, not even a partly written one.
    QVERIFY(!QFileInfo::exists(keldar::nconvert::PngPathFor(input)));
    // Only the "file" rows have bytes to compare. A directory, a missing file or an unreadable
    // file has nothing to read back.
    if (kind == "file") {  // the bitmap stays as it was
        QFile file(input);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), inputBytes);
    }
}

// Runs the built program from KELDAR_BIN. This checks that a refusal reaches its exit code and
// standard error, which the in-process runs cannot show.
void NconvertTest::programReportsARefusal() {
    QProcess program;
    program.start(qEnvironmentVariable("KELDAR_BIN") + "/nconvert", {"-out", "gif"});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(program.exitCode() != 0);
    QVERIFY(program.readAllStandardError().contains("usage:"));
}

// A symbolic link stands at the PNG path and points to another file. The conversion must put a
// real PNG in place of the link and leave the link's target unchanged.
void NconvertTest::linkAtThePngNameIsReplacedNotFollowed() {
    QTemporaryDir dir;
    const QString input = dir.filePath("shot.bmp");
    QVERIFY(Screenshot().save(input, "BMP"));
    const QString victim = dir.filePath("victim.txt");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString png = keldar::nconvert::PngPathFor(input);
    QVERIFY(QFile::link(victim, png));

    // Only -quiet, so the input stays. Status 0 shows the link does not count as a blocked output.
    const RunResult result = RunConverter(Options(input, {"-quiet"}));
    QCOMPARE(result.status, 0);
    QVERIFY(!QFileInfo(png).isSymLink());
    QCOMPARE(QImage(png).size(), Screenshot().size());
    // Reopens the target after the run; its contents must still be the original text.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

QTEST_GUILESS_MAIN(NconvertTest)
#include "nconvert_test.moc"
