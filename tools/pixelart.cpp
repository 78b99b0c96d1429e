/*
 * Turns the text of a drawing into an icon entry: an ARGB32 image, its depth and its palette.
 * Parser::run() feeds each line to headerLine(), which passes it to the method for its keyword,
 * until "pixels" switches the input to pixelRow(). Size and depth must come before the colours,
 * and all of them before the pixels, because each step relies on the fields set earlier. Every
 * method returns false after fail() has stored the message, and run() stops there.
 */
#include "tools/pixelart.h"

#include <QHash>
#include <QList>

#include <cctype>

namespace PixelArt {
namespace {

constexpr int MaxSide = 256;

QString hexColour(QRgb colour)
{
    // The mask drops the alpha byte and the padding keeps leading zeros: 0xFF00800A gives
    // "00800a".
    return QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString describeCharacter(char c)
{
    if (c > ' ' && c < 0x7F)
        return QLatin1Char('\'') + QLatin1Char(c) + QLatin1Char('\'');
    // The cast keeps bytes from 0x80 up from being taken as negative where char is signed: 0xE9 is
    // shown as "byte 0xe9".
    return QStringLiteral("byte 0x%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
}

bool isColourCharacter(QByteArrayView token)
{
    // '#' is ruled out because headerLine() would cut the line there as a comment.
    return token.size() == 1 && token[0] > ' ' && token[0] < 0x7F && token[0] != '#';
}

// Reads one art file line by line; the first mistake stops it.
class Parser
{
public:
    Parser(const QString &fileName, std::optional<QRgb> fill)
        : m_fileName(fileName)
        , m_fill(fill)
    {
    }

    Result run(const QByteArray &text);

private:
    bool headerLine(QByteArrayView line);
    bool sizeLine(const QList<QByteArray> &tokens);
    bool depthLine(const QList<QByteArray> &tokens);
    bool colourLine(const QList<QByteArray> &tokens);
    bool pixelsLine(const QList<QByteArray> &tokens);
    bool pixelRow(QByteArrayView row);
    bool addPaletteColour(QRgb colour, const QString &what);
    bool finish();
    bool fail(const QString &message);

    QString m_fileName;
    std::optional<QRgb> m_fill;
    int m_lineNumber = 0;
    QString m_error;

    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    QHash<char, QRgb> m_colours;
    QList<QRgb> m_palette; // distinct colours in order of declaration, for 1 and 8 bits
    bool m_inPixels = false;
    int m_rows = 0;
    QImage m_image;
};

Result Parser::run(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (text.endsWith('\n'))
        lines.removeLast(); // the final newline ends the last line, it starts none
    for (const QByteArray &rawLine : lines) {
        ++m_lineNumber;
        QByteArrayView line(rawLine);
        // Takes off the '\r' of Windows line ends and stray blanks. No pixel is lost from a row,
        // since a space or tab cannot be a colour character.
        while (!line.isEmpty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.chop(1);
        // Rows are read raw, so inside the pixels a blank line is a row of 0 characters and fails,
        // and '#' starts no comment. Once m_height rows are in, lines go to headerLine() again,
        // which then accepts only blank lines and comments.
        const bool ok = m_inPixels && m_rows < m_height ? pixelRow(line) : headerLine(line);
        if (!ok)
            return {{}, m_error};
    }
    if (!finish())
        return {{}, m_error};

    IcoWriter::Entry entry;
    entry.image = m_image;
    entry.bitsPerPixel = m_depth;
    // Depth 4 is tested first because it would also pass the <= 8 test, and m_palette stays empty
    // for it. Images of 24 and 32 bits get no palette.
    if (m_depth == 4)
        entry.palette = IcoWriter::standardPalette16();
    else if (m_depth <= 8)
        entry.palette = m_palette;
    return {entry, {}};
}

bool Parser::headerLine(QByteArrayView line)
{
    if (const qsizetype comment = line.indexOf('#'); comment >= 0)
        line.truncate(comment);
    const QList<QByteArray> tokens = line.toByteArray().simplified().split(' ');
    // Splitting an empty line still gives one empty token, so first() always has something to
    // return.
    const QByteArray &keyword = tokens.first();
    if (keyword.isEmpty())
        return true;
    if (m_inPixels)
        return fail(QStringLiteral("more than %1 rows of pixels").arg(m_height));
    if (keyword == "size")
        return sizeLine(tokens);
    if (keyword == "bpp")
        return depthLine(tokens);
    if (keyword == "colour")
        return colourLine(tokens);
    if (keyword == "pixels")
        return pixelsLine(tokens);
    return fail(QStringLiteral("unknown keyword \"%1\" (expected size, bpp, colour or pixels)")
                    .arg(QString::fromUtf8(keyword)));
}

bool Parser::sizeLine(const QList<QByteArray> &tokens)
{
    // A width of 0 means no size has been read yet; the range check below keeps a size from ever
    // storing 0.
    if (m_width > 0)
        return fail(QStringLiteral("size given twice"));
    // Anything but two parts leaves both flags false, so "16" and "16x16x4" get the same message
    // as "16xa".
    const QList<QByteArray> sides = tokens.size() == 2 ? tokens[1].split('x') : QList<QByteArray>();
    bool widthOk = false;
    bool heightOk = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&widthOk) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&heightOk) : 0;
    if (!widthOk || !heightOk)
        return fail(QStringLiteral("expected \"size WIDTHxHEIGHT\""));
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide)
        return fail(QStringLiteral("size %1x%2 is out of range (1 to %3 pixels a side)")
                        .arg(width)
                        .arg(height)
                        .arg(MaxSide));
    m_width = width;
    m_height = height;
    return true;
}

bool Parser::depthLine(const QList<QByteArray> &tokens)
{
    if (m_depth > 0)
        return fail(QStringLiteral("bpp given twice"));
    bool ok = false;
    const int depth = tokens.size() == 2 ? tokens[1].toInt(&ok) : 0;
    if (!ok)
        return fail(QStringLiteral("expected \"bpp BITS\""));
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)
        return fail(QStringLiteral("bpp %1 is not one of 1, 4, 8, 24 or 32").arg(depth));
    m_depth = depth;
    return true;
}

bool Parser::colourLine(const QList<QByteArray> &tokens)
{
    // The palette limit is worked out from the depth: with m_depth still 0, addPaletteColour()
    // would allow just 1 << 0 = 1 colour.
    if (m_width == 0 || m_depth == 0)
        return fail(QStringLiteral("colours come after size and bpp"));
    if (tokens.size() != 3 || !isColourCharacter(tokens[1]))
        return fail(QStringLiteral(
            "expected \"colour CHARACTER RRGGBB\" or \"colour CHARACTER transparent\", with one "
            "printable character other than '#'"));
    const char character = tokens[1][0];
    if (m_colours.contains(character))
        return fail(QStringLiteral("colour %1 given twice").arg(describeCharacter(character)));

    // Alpha 0 is what marks a transparent character for pixelRow(). It cannot clash with a given
    // colour, because parseColour() returns opaque ones only.
    QRgb colour = qRgba(0, 0, 0, 0);
    if (tokens[2] == "transparent") {
        // With a fill, transparent pixels end up in that colour, so it needs a palette place like
        // any other. Without one, transparency takes no place.
        if (m_fill && !addPaletteColour(*m_fill, QStringLiteral("fill colour")))
            return false;
    } else if (const std::optional<QRgb> opaque = parseColour(tokens[2])) {
        if (!addPaletteColour(*opaque, QStringLiteral("colour")))
            return false;
        colour = *opaque;
    } else {
        return fail(QStringLiteral("colour value \"%1\" is neither RRGGBB nor transparent")
                        .arg(QString::fromUtf8(tokens[2])));
    }
    m_colours.insert(character, colour);
    return true;
}

// 4-bit images use the standard palette; 1- and 8-bit ones get a palette of their own colours.
bool Parser::addPaletteColour(QRgb colour, const QString &what)
{
    if (m_depth == 4) {
        if (!IcoWriter::standardPalette16().contains(colour))
            return fail(QStringLiteral("%1 %2 is not in the standard 16-colour palette of "
                                       "4-bit images")
                            .arg(what, hexColour(colour)));
    } else if (m_depth <= 8 && !m_palette.contains(colour)) {
        // A colour already in the palette takes no second place, so two characters may share one.
        // At 1 bit the limit is 1 << 1 = 2, and a third distinct colour fails, even if no pixel
        // uses it.
        if (m_palette.size() == 1 << m_depth)
            return fail(QStringLiteral("%1 %2 is one more than the %3 colours of a %4-bit image")
                            .arg(what, hexColour(colour))
                            .arg(1 << m_depth)
                            .arg(m_depth));
        m_palette.append(colour);
    }
    return true;
}

bool Parser::pixelsLine(const QList<QByteArray> &tokens)
{
    if (tokens.size() != 1)
        return fail(QStringLiteral("\"pixels\" stands alone on its line"));
    if (m_width == 0 || m_depth == 0)
        return fail(QStringLiteral("size and bpp must come before pixels"));
    if (m_colours.isEmpty())
        return fail(QStringLiteral("no colours given before pixels"));
    m_inPixels = true;
    // QImage leaves the new pixels uninitialised. That is sound because finish() refuses a drawing
    // with rows missing and pixelRow() fills each row whole.
    m_image = QImage(m_width, m_height, QImage::Format_ARGB32);
    return true;
}

bool Parser::pixelRow(QByteArrayView row)
{
    // The size is in bytes, so a character outside ASCII counts as more than one in UTF-8.
    if (row.size() != m_width)
        return fail(QStringLiteral("row %1 has %2 characters, expected %3")
                        .arg(m_rows + 1)
                        .arg(row.size())
                        .arg(m_width));
    // run() calls this only while m_rows < m_height, which keeps the scan line inside the image.
    auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(m_rows));
    for (int x = 0; x < m_width; ++x) {
        const auto colour = m_colours.constFind(row[x]);
        if (colour == m_colours.cend())
            return fail(QStringLiteral("column %1: unknown character %2")
                            .arg(x + 1)
                            .arg(describeCharacter(row[x])));
        line[x] = qAlpha(*colour) == 0 && m_fill ? *m_fill : *colour;
    }
    ++m_rows;
    return true;
}

// Runs after the last line, so its messages carry that line's number.
bool Parser::finish()
{
    if (!m_inPixels)
        return fail(QStringLiteral("no \"pixels\" line"));
    if (m_rows < m_height)
        return fail(
            QStringLiteral("expected %1 rows of pixels, found %2").arg(m_height).arg(m_rows));
    return true;
}

// Returns false so that callers can store the message and give up in one statement.
bool Parser::fail(const QString &message)
{
    m_error = m_fileName + QLatin1Char(':') + QString::number(m_lineNumber) + QStringLiteral(": ") +
              message;
    return false;
}

} // namespace

Result parse(const QByteArray &text, const QString &fileName, std::optional<QRgb> fill)
{
    return Parser(fileName, fill).run(text);
}

std::optional<QRgb> parseColour(QByteArrayView text)
{
    if (text.size() != 6)
        return std::nullopt;
    // With six hexadecimal digits made sure of here, the conversion below cannot fail and needs no
    // ok flag. The cast matters because isxdigit() is undefined for negative values other than
    // EOF.
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    // qRgb(0, 0, 0) is 0xFF000000 and supplies the alpha: "FF8000" gives 0xFFFF8000.
    return qRgb(0, 0, 0) | text.toByteArray().toUInt(nullptr, 16);
}

} // namespace PixelArt
