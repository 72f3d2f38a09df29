// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter.h"

#include "bitmap_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace keldar::nconvert {
namespace {

// Printed after the reason whenever ParseArguments refuses the command line, so the user sees the
// one order of options that is accepted.
const QString kUsage =
    QStringLiteral("usage: nconvert -out png -transpcolor R G B -colors N [-quiet] [-D] FILE");

// A whole decimal number within [low, high], nothing else around it.
std::optional<int> ParseNumber(const QString& text, int low, int high) {
    // toInt fails on empty or non-numeric text and on values outside int. A leading plus sign is
    // refused separately because toInt would accept it. For example, "300" with high 255 gives
    // nothing.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high || text.startsWith(u'+')) {
        return std::nullopt;
    }
    return value;
}

// One distinct colour, with alpha forced to 255, and the number of pixels that had it. That count
// weights both the median split and the mean colour of a box.
struct ColourCount {
    QRgb rgb;
    qint64 pixels;
};

// Channel 0 is red and 1 is green; any other number gives blue.
int Channel(QRgb rgb, int channel) {
    switch (channel) {
        case 0:
            return qRed(rgb);
        case 1:
            return qGreen(rgb);
        default:
            return qBlue(rgb);
    }
}

// One box of the median cut: a run of the colour list and the channel it spreads most along.
struct Box {
    // begin and end bound a half-open run of the colour list; the cut sorts and splits only inside
    // that run.
    std::size_t begin;
    std::size_t end;
    int channel = 0;
    int spread = 0;
};

Box Measure(const std::vector<ColourCount>& colours, std::size_t begin, std::size_t end) {
    Box box{begin, end};
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255;
        int high = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const int value = Channel(colours[i].rgb, channel);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        if (high - low > box.spread) {
            box.spread = high - low;
            box.channel = channel;
        }
    }
    return box;
}

// Splits the widest box at its pixel-weighted median until there are `wanted` boxes or no box
// holds more than one colour; each box then gives its pixel-weighted mean colour.
std::vector<QRgb> MedianCut(std::vector<ColourCount> colours, int wanted) {
    // Starts with one box over every colour. ReduceColours calls this only with more distinct
    // colours than slots, so the list is never empty.
    std::vector<Box> boxes{Measure(colours, 0, colours.size())};
    while (static_cast<int>(boxes.size()) < wanted) {
        const auto widest =
            std::max_element(boxes.begin(), boxes.end(),
                             [](const Box& a, const Box& b) { return a.spread < b.spread; });
        if (widest->spread == 0) {
            break;  // every box holds one colour only
        }
        // A copy, because the next steps overwrite *widest before box.end is used for the upper
        // half.
        const Box box = *widest;
        // Orders the run along its widest channel, so the split gives one half of lower values and
        // one half of higher values on that channel.
        std::sort(colours.begin() + box.begin, colours.begin() + box.end,
                  [&box](const ColourCount& a, const ColourCount& b) {
                      return Channel(a.rgb, box.channel) < Channel(b.rgb, box.channel);
                  });
        qint64 total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            total += colours[i].pixels;
        }
        // Both halves keep at least one colour.
        std::size_t split = box.begin + 1;
        // Moves the split up until the lower half holds at least half the pixels, but never past
        // the last colour. For example, counts 5,1,1,3 (total 10) split after the first colour,
        // while counts 1,1,1,7 split before the last.
        qint64 below = colours[box.begin].pixels;
        while (split < box.end - 1 && below * 2 < total) {
            below += colours[split].pixels;
            ++split;
        }
        *widest = Measure(colours, box.begin, split);
        boxes.push_back(Measure(colours, split, box.end));
    }

    std::vector<QRgb> palette;
    for (const Box& box : boxes) {
        std::array<qint64, 3> sum{};
        qint64 pixels = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int channel = 0; channel < 3; ++channel) {
                sum[channel] += Channel(colours[i].rgb, channel) * colours[i].pixels;
            }
            pixels += colours[i].pixels;
        }
        // Each mean is rounded to the nearest whole value by adding half the divisor. For example,
        // 1 pixel at 10 and 2 pixels at 13 give (36 + 1) / 3 = 12. Every box has at least one
        // colour, so pixels is never 0.
        palette.push_back(qRgb(static_cast<int>((sum[0] + pixels / 2) / pixels),
                               static_cast<int>((sum[1] + pixels / 2) / pixels),
                               static_cast<int>((sum[2] + pixels / 2) / pixels)));
    }
    return palette;
}

// Returns the entry from `first` on with the least squared RGB distance. Starting at `first` skips
// the transparent entry at index 0. On a tie the lower index wins. The distance peaks at 3 * 255 *
// 255, which fits in an int.
int Nearest(const QList<QRgb>& table, int first, QRgb rgb) {
    int best = first;
    int bestDistance = INT_MAX;
    for (int i = first; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - qRed(rgb);
        const int dg = qGreen(table[i]) - qGreen(rgb);
        const int db = qBlue(table[i]) - qBlue(rgb);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace

// Reads the arguments in one fixed order through the cursor i. Past the end, next yields an empty
// string, so a short command line fails at its first missing word.
std::optional<Options> ParseArguments(const QStringList& arguments, QString* error) {
    Options options;
    const auto refuse = [error](const QString& reason) {
        *error = reason;
        return std::nullopt;
    };
    qsizetype i = 0;
    const auto next = [&arguments, &i]() {
        return i < arguments.size() ? arguments[i++] : QString();
    };

    // Both words are consumed before either is compared, so "-out" followed by anything other than
    // "png" is refused.
    if (next() != QLatin1String("-out") || next() != QLatin1String("png")) {
        return refuse(QStringLiteral("expected \"-out png\" first"));
    }
    if (next() != QLatin1String("-transpcolor")) {
        return refuse(QStringLiteral("expected \"-transpcolor R G B\""));
    }
    std::array<int, 3> rgb{};
    for (int& channel : rgb) {
        const auto value = ParseNumber(next(), 0, 255);
        if (!value) {
            return refuse(QStringLiteral("-transpcolor needs three numbers from 0 to 255"));
        }
        channel = *value;
    }
    options.transparentColour = qRgb(rgb[0], rgb[1], rgb[2]);
    if (next() != QLatin1String("-colors")) {
        return refuse(QStringLiteral("expected \"-colors N\""));
    }
    // Two at least: the transparent entry and one colour.
    const auto colours = ParseNumber(next(), 2, 256);
    if (!colours) {
        return refuse(QStringLiteral("-colors needs a number from 2 to 256"));
    }
    options.colours = *colours;
    // -quiet is recognised only before -D. For "-D -quiet", -quiet is not matched, two arguments
    // are left, and the count check below refuses the line.
    if (i < arguments.size() && arguments[i] == QLatin1String("-quiet")) {
        options.quiet = true;
        ++i;
    }
    if (i < arguments.size() && arguments[i] == QLatin1String("-D")) {
        options.deleteInput = true;
        ++i;
    }
    // Any extra file, misplaced option or empty name leaves other than one non-empty argument, so
    // it is refused here.
    if (arguments.size() - i != 1 || arguments[i].isEmpty()) {
        return refuse(QStringLiteral("expected exactly one file after the options"));
    }
    options.inputPath = arguments[i];
    return options;
}

// "dir/a.b.bmp" gives "dir/a.b.png", ".hidden" gives ".hidden.png", and "x" gives "x.png". The
// directory part is cut from the path text as given, so a relative path stays relative.
QString PngPathFor(const QString& inputPath) {
    const QFileInfo info(inputPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot marks a hidden file, not an extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString directory = inputPath.left(inputPath.size() - name.size());
    return directory + stem + QStringLiteral(".png");
}

QImage ReduceColours(const QImage& image, int colours, QRgb transparentColour) {
    // ARGB32 makes every scan line an array of QRgb, whatever format the reader returned.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off, so only the RGB of the chosen colour is compared.
    const QRgb key = transparentColour & RGB_MASK;
    const auto isTransparent = [key](QRgb pixel) {
        return qAlpha(pixel) == 0 || (pixel & RGB_MASK) == key;
    };

    // First pass: count the distinct opaque colours, and note whether any pixel will need the
    // transparent entry.
    QHash<QRgb, qint64> counts;
    bool anyTransparent = false;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (isTransparent(line[x])) {
                anyTransparent = true;
            } else {
                ++counts[line[x] | ~RGB_MASK];  // partly transparent pixels become opaque
            }
        }
    }

    QList<QRgb> table;
    // The transparent entry is added only when some pixel needs it, and then it sits at index 0.
    // For example, with 16 colours and transparent pixels, 15 slots remain for opaque colours.
    if (anyTransparent) {
        table.append(qRgba(qRed(key), qGreen(key), qBlue(key), 0));
    }
    const int first = static_cast<int>(table.size());
    const int opaqueSlots = colours - first;
    // When the colours fit, they are kept exactly, in hash order. Nearest then finds each one at
    // distance 0.
    if (counts.size() <= opaqueSlots) {
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            table.append(it.key());
        }
    } else {
        std::vector<ColourCount> list;
        list.reserve(counts.size());
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            list.push_back({it.key(), it.value()});
        }
        for (const QRgb rgb : MedianCut(std::move(list), opaqueSlots)) {
            table.append(rgb);
        }
    }

    QImage result(source.size(), QImage::Format_Indexed8);
    result.setColorTable(table);
    // Caches the palette index found for each distinct colour, so the nearest-entry search runs
    // once per colour and not once per pixel.
    QHash<QRgb, uchar> index;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            if (isTransparent(in[x])) {
                // Index 0 is the transparent entry. The first pass set anyTransparent for any
                // pixel that reaches this line, so that entry exists.
                out[x] = 0;
                continue;
            }
            const QRgb rgb = in[x] | ~RGB_MASK;
            auto found = index.constFind(rgb);
            if (found == index.constEnd()) {
                // The table never has more than `colours` (at most 256) entries, so every index
                // fits in a uchar.
                found = index.insert(rgb, static_cast<uchar>(Nearest(table, first, rgb)));
            }
            out[x] = *found;
        }
    }
    return result;
}

int Run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QString error;
    const auto options = ParseArguments(arguments, &error);
    if (!options) {
        err << "nconvert: " << error << '\n' << kUsage << '\n';
        err.flush();
        // Status 2 means the command line was refused, as distinct from 1 for a failed conversion.
        return 2;
    }
    const QString input = options->inputPath;
    const QString output = PngPathFor(input);
    const auto fail = [&err](const QString& message) {
        err << "nconvert: " << message << '\n';
        err.flush();
        return 1;
    };

    // The PNG would take the input's place, and -D would then remove the result.
    if (QFileInfo(input).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        return fail(QStringLiteral("%1 is already a PNG file; it is left as it is").arg(input));
    }

    // A damaged bitmap would give a partly blank PNG, and -D would then remove the only copy.
    if (const auto problem = InputProblem(input)) {
        return fail(QStringLiteral("cannot read %1: %2").arg(input, *problem));
    }
    QImageReader reader(input);
    const QImage image = reader.read();
    if (image.isNull()) {
        // QImageReader chooses the format itself. Any failure to decode is reported with the
        // reader's own reason.
        return fail(QStringLiteral("cannot read %1: %2").arg(input, reader.errorString()));
    }
    const QImage reduced = ReduceColours(image, options->colours, options->transparentColour);

    // Written to an exclusively created file beside its final name and renamed at the end, so
    // a failed or cut write never leaves half a PNG under that name, a link at that name is
    // replaced rather than written through, and the input is removed only after the rename.
    QTemporaryFile file(QFileInfo(output).absolutePath() + QStringLiteral("/.nconvert-XXXXXX"));
    if (!file.open()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    }
#ifdef Q_OS_UNIX
    // The permissions a new file gets, not those of a private temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.handle(), 0666 & ~mask);
#endif
    QImageWriter writer(&file, "png");
    if (!writer.write(reduced)) {
        return fail(QStringLiteral("cannot write %1: %2").arg(output, writer.errorString()));
    }
    // Flushing before close reports a buffered write failure here; after close it would be lost.
    if (!file.flush()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    }
    file.close();
    // On POSIX systems rename replaces any file at the output name in one step. Its failure is
    // reported through errno.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(output).constData()) != 0) {
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(output, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The temporary name has become the output, so QTemporaryFile must not try to remove the file
    // on destruction.
    file.setAutoRemove(false);

    if (options->deleteInput) {
        QFile bitmap(input);
        // The PNG is already in place, yet the status is still 1 so that the failed removal is not
        // missed.
        if (!bitmap.remove()) {
            return fail(QStringLiteral("%1 written, but %2 could not be deleted: %3")
                            .arg(output, input, bitmap.errorString()));
        }
    }
    if (!options->quiet) {
        out << "Conversion of " << input << " into " << output << ": OK\n";
        out.flush();
    }
    return 0;
}

}  // namespace keldar::nconvert
