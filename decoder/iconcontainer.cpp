#include "decoder/iconcontainer.h"

#include "decoder/blockcache.h"
#include "decoder/byteorder.h"
#include "decoder/piecesource.h"
#include "decoder/programresources.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace IconDecoder {
namespace {

constexpr std::uint64_t IconHeaderSize = 6;

// The icon file that the container's source holds.
class WholeFile final : public MemberFile
{
public:
    explicit WholeFile(ByteSource &source)
        : m_icons(source)
    {
    }

    const IconFile &icons() const override { return m_icons; }

private:
    IconFile m_icons;
};

// The icon file that a program's group or an animated cursor's frame makes.
class MadeFile final : public MemberFile
{
public:
    // `reads` is what the file's pieces are read through, kept for as long as the file lives.
    MadeFile(std::unique_ptr<PieceSource> file, std::shared_ptr<ByteSource> reads = {})
        : m_reads(std::move(reads))
        , m_file(std::move(file))
        , m_icons(*m_file)
    {
    }

    const IconFile &icons() const override { return m_icons; }

private:
    std::shared_ptr<ByteSource> m_reads;
    std::unique_ptr<PieceSource> m_file;
    IconFile m_icons;
};

// Why a member is refused once the members before it hold `bound` images.
Picture pastTheBound(std::size_t bound, const char *members, const char *holder)
{
    const std::string reason = "more than " + std::to_string(bound) + " images in the " + members +
                               " before this one; no " + holder +
                               " holds more, and the rest are not read";
    return Picture::damaged(reason.c_str());
}

// A member that fails as a whole: every read of its file says why.
std::unique_ptr<MemberFile> refusedMember(ByteSource &source, Picture failure)
{
    auto file = std::make_unique<PieceSource>(source);
    file->appendFailure(1, std::move(failure));
    return std::make_unique<MadeFile>(std::move(file));
}

} // namespace

std::string MemberName::label() const
{
    const std::string number = id ? std::to_string(*id) : std::string();
    // An empty label stands for the whole file, so an empty name is shown as one.
    const std::string shownName = name.empty() ? "\"\"" : name;
    switch (kind) {
    case Kind::WholeFile:
        break;
    case Kind::IconGroup:
        return id ? "#" + number : shownName;
    case Kind::CursorGroup:
        return id ? "cursor#" + number : "cursor:" + shownName;
    case Kind::Frame:
        return number;
    }
    return {};
}

IconContainer::IconContainer(ByteSource &source)
    : m_source(source)
{
    const Checked<Bytes> read = m_source.read(0, IconFile::KindBytes);
    if (!read) {
        m_failure = read.failure();
        return;
    }
    const std::string_view start = read->view();
    if (ProgramResources::hasSignature(start))
        m_kind = ContainerKind::Program;
    else if (AnimatedCursor::hasSignature(start))
        m_kind = ContainerKind::AnimatedCursor;
    if (m_kind != ContainerKind::Program && m_source.size() > std::uint64_t(FileSource::MaxSize))
        m_failure = Picture::notAnIconFile("File too large to be an icon file");
    else if (m_kind == ContainerKind::Program)
        readProgram();
    else if (m_kind == ContainerKind::AnimatedCursor)
        readAnimation();
    else if (IconFile::hasSignature(start))
        m_members.emplace_back();
    else
        m_failure = Picture::notAnIconFile();
}

IconContainer::~IconContainer() = default;

void IconContainer::readProgram()
{
    m_cache = std::make_shared<BlockCache>(m_source);
    Checked<std::unique_ptr<ProgramResources>> program = ProgramResources::read(*m_cache);
    if (!program)
        m_failure = program.failure();
    else
        m_program = std::move(*program);
}

void IconContainer::readAnimation()
{
    m_animation = std::make_unique<AnimatedCursor>(m_source);
    if (!m_animation->isValid()) {
        m_failure = m_animation->failure();
        return;
    }
    for (std::size_t frame = 0; frame < m_animation->frames().size(); ++frame) {
        MemberName name;
        name.kind = MemberName::Kind::Frame;
        name.id = std::uint32_t(frame);
        m_members.push_back(std::move(name));
    }
}

std::size_t IconContainer::memberCount() const
{
    return m_program ? m_program->groups().size() : m_members.size();
}

const MemberName &IconContainer::memberName(std::size_t member) const
{
    assert(member < memberCount());
    return m_program ? m_program->groups()[member].name : m_members[member];
}

std::size_t IconContainer::membersCutOff() const
{
    return m_program ? m_program->groupsCutOff() : 0;
}

const Picture &IconContainer::cutOffReason() const
{
    return ProgramResources::cutOffReason();
}

std::size_t IconContainer::mainMember() const
{
    if (m_animation && m_animation->isValid())
        return m_animation->steps().front().frame;
    return 0; // a program's icon groups come first
}

std::unique_ptr<MemberFile> IconContainer::open(std::size_t member) const
{
    assert(member < memberCount());
    if (m_program) {
        if (imagesBefore(member) >= MaxProgramImages)
            return refusedMember(m_source, pastTheBound(MaxProgramImages, "groups", "program"));
        return std::make_unique<MadeFile>(m_program->madeFile(member), m_cache);
    }
    if (m_animation)
        return openFrame(member);
    return std::make_unique<WholeFile>(m_source);
}

const AnimatedCursor *IconContainer::animation() const
{
    return m_animation.get();
}

// A frame that is no icon file damages the animated cursor: that is the file the user opened.
std::unique_ptr<MemberFile> IconContainer::openFrame(std::size_t frame) const
{
    if (imagesBefore(frame) >= IconFile::MaxImages)
        return refusedMember(m_source, pastTheBound(IconFile::MaxImages, "frames", "cursor"));
    const ByteRange bytes = m_animation->frames()[frame];
    const Checked<Bytes> start =
        m_source.read(bytes.offset, std::min<std::uint64_t>(bytes.size, IconFile::KindBytes));
    if (!start)
        return refusedMember(m_source, start.failure());
    if (!IconFile::hasSignature(start->view()))
        return refusedMember(m_source, Picture::failure(ErrorCode::DamagedIconFile,
                                                        "Damaged animated cursor: a frame that is "
                                                        "no icon or cursor"));
    auto file = std::make_unique<PieceSource>(m_source);
    file->appendRange(bytes.offset, bytes.size);
    return std::make_unique<MadeFile>(std::move(file));
}

// Counted member by member as far as the bound, so that opening every member in turn reads
// each member's directory header once.
std::size_t IconContainer::imagesBefore(std::size_t member) const
{
    const std::size_t bound = m_program ? MaxProgramImages : IconFile::MaxImages;
    if (m_imagesBefore.empty())
        m_imagesBefore.push_back(0);
    while (m_imagesBefore.size() <= member && m_imagesBefore.back() < bound) {
        const std::size_t counted = m_imagesBefore.size() - 1;
        const std::size_t images =
            m_program ? m_program->listedImages(counted) : frameImages(counted);
        m_imagesBefore.push_back(m_imagesBefore.back() + images);
    }
    return m_imagesBefore[std::min(member, m_imagesBefore.size() - 1)];
}

// A frame is an icon or cursor file, whose directory counts its images; any other frame holds
// one picture at most.
std::size_t IconContainer::frameImages(std::size_t frame) const
{
    const ByteRange bytes = m_animation->frames()[frame];
    if (bytes.size < IconHeaderSize)
        return 1;
    const Checked<Bytes> header = m_source.read(bytes.offset, IconHeaderSize);
    if (!header || header->size() < IconHeaderSize)
        return 1;
    const std::string_view start = header->view();
    const std::uint16_t type = u16(start, 2);
    if (u16(start, 0) != 0 || (type != 1 && type != 2))
        return 1;
    return std::min<std::size_t>(u16(start, 4), IconFile::MaxImages);
}

ContainerFile::ContainerFile(const std::string &path)
    : m_source(path, FileSource::SizeLimit::None)
    , m_container(m_source)
{
}

} // namespace IconDecoder
