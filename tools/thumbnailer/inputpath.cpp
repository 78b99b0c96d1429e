#include "tools/thumbnailer/inputpath.h"

#include <algorithm>

namespace Thumbnail {
namespace {

// A URI starts with a scheme: a letter, then letters, digits, "+", "-" or ".".
bool isScheme(QByteArrayView text)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isSchemeChar = [&](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    return !text.isEmpty() && isLetter(text.front()) &&
           std::all_of(text.begin(), text.end(), isSchemeChar);
}

Picture badName(const char *reason)
{
    return Picture::failure(ErrorCode::BadFileName, std::string("Bad file name: ") + reason);
}

} // namespace

Checked<QByteArray> inputPath(const QByteArray &argument)
{
    // "file:/path" is a local file's URI without the empty host (RFC 8089).
    constexpr qsizetype FileSchemeLength = 5; // "file:"
    const QByteArray afterFileScheme = argument.mid(FileSchemeLength);
    if (argument.left(FileSchemeLength).compare("file:", Qt::CaseInsensitive) == 0 &&
        afterFileScheme.startsWith('/') && !afterFileScheme.startsWith("//"))
        return QByteArray::fromPercentEncoding(afterFileScheme);
    // Otherwise "scheme://" makes a URI; anything else, "a:b.ico" too, is a path.
    const qsizetype schemeEnd = argument.indexOf("://");
    if (schemeEnd < 0 || !isScheme(argument.first(schemeEnd)))
        return argument;
    if (argument.first(schemeEnd).compare("file", Qt::CaseInsensitive) != 0)
        return badName("not a path or a file:// URI");
    const QByteArray rest = argument.sliced(schemeEnd + 3);
    const qsizetype pathStart = rest.indexOf('/');
    const QByteArray host = rest.first(pathStart < 0 ? rest.size() : pathStart);
    if (pathStart < 0 || !(host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0))
        return badName("not a local file");
    return QByteArray::fromPercentEncoding(rest.sliced(pathStart));
}

} // namespace Thumbnail
