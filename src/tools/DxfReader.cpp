#include "tools/DxfReader.h"

#include "settings/TextCodec.h"
#include "tools/DxfGeometry.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>
#include <string_view>

#include <QFile>
#include <QStringDecoder>

namespace {

// Refusing larger numbers keeps every later computation (distances, single-precision extents,
// number text) finite.
constexpr double kLargestNumber = kDxfLargestNumber;
// dxflib reads lines of at most 1024 characters.
constexpr size_t kLongestValue = 1000;

// A group as the reader hands it on: its value is a view that lasts until the next group is read
// (or, for an entity's groups, as long as the entity is looked at).
struct Group {
    int code = 0;
    std::string_view value;
    int line = 0; // line of the group code, counted from 1
    // The value as its line holds it, blanks at either end kept: a text's contents. `value`
    // lies within it.
    std::string_view whole;
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

QString shownValue(std::string_view s) {
    constexpr size_t kShown = 40;
    QString text =
        QString::fromLatin1(s.data(), static_cast<qsizetype>(std::min(s.size(), kShown)));
    if (s.size() > kShown)
        text += QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString atLine(int line) {
    return QStringLiteral("Line ") + QString::number(line) + QStringLiteral(": ");
}

// Group 999 is a comment, which may stand anywhere in a file.
bool isComment(int c) {
    return c == 999;
}

bool isRealCode(int c) {
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
           (c >= 460 && c <= 469);
}

bool isIntegerCode(int c) {
    return (c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 170 && c <= 179) ||
           (c >= 270 && c <= 289) || (c >= 370 && c <= 389) || (c >= 400 && c <= 409) ||
           (c >= 420 && c <= 429) || (c >= 440 && c <= 459);
}

std::string_view withoutPlus(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    return s;
}

// How a group's text reads as a real number, without regard to the locale.
struct RealText {
    bool number = false;         // digits in a number's form, within a double's range or beyond it
    std::optional<double> value; // the number, when a double holds it
};

RealText readReal(std::string_view value) {
    std::string_view text = withoutPlus(value);
    // Some writers put a decimal comma; dxflib reads it as a point too.
    std::string pointed;
    if (text.find(',') != std::string_view::npos) {
        pointed = std::string(text);
        std::replace(pointed.begin(), pointed.end(), ',', '.');
        text = pointed;
    }
    RealText out;
    if (text.empty())
        return out;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ptr != text.data() + text.size())
        return out;
    if (r.ec == std::errc::result_out_of_range) {
        out.number = true;
    } else if (r.ec == std::errc() && std::isfinite(v)) {
        out.number = true;
        out.value = v;
    }
    return out;
}

// The value of a group that holds a real number, when it is one a double holds.
std::optional<double> realValue(std::string_view value) {
    return readReal(value).value;
}

// The values that place or size what the import draws and cuts: each entity's points, an
// arc's or circle's radius and angles, a text's height, width factor and angle, an insert's
// scales and angle, a block's base point. Only these are held to kLargestNumber; the others (an
// elevation, a thickness, a width, a polyline's own point) are read by nothing, and a bulge
// beyond it is read as a straight segment.
bool placesOrSizes(const std::string& type, int code) {
    if (code == 10 || code == 20)
        return type != "POLYLINE" && type != "SEQEND";
    if (type == "LINE")
        return code == 11 || code == 21;
    if (type == "ARC")
        return code == 40 || code == 50 || code == 51;
    if (type == "CIRCLE")
        return code == 40;
    if (type == "TEXT" || type == "ATTRIB")
        return code == 11 || code == 21 || code == 40 || code == 41 || code == 50;
    if (type == "INSERT")
        return code == 41 || code == 42 || code == 44 || code == 45 || code == 50;
    return false;
}

// Groups that dxflib keeps only among an entity's attributes or references (handle, owner,
// layer, line type and weight, colour, subclass markers), and the heights above the drawing's
// plane (z, elevation, thickness): the import reads none of them from it, and handing them over
// would only take most of the reading's time on a large drawing.
bool unusedByTheImport(int code) {
    if (code >= 30 && code <= 39)
        return true;
    switch (code) {
    case 5:   // handle (the walk keeps it itself)
    case 6:   // line type
    case 8:   // layer
    case 48:  // line type scale
    case 62:  // colour
    case 100: // subclass marker
    case 102: // application group
    case 330: // owner
    case 360: // owner dictionary
    case 370: // line weight
    case 420: // true colour
        return true;
    default:
        return false;
    }
}

bool isBulge(const std::string& type, int code) {
    return code == 42 && (type == "VERTEX" || type == "LWPOLYLINE");
}

// A bulge read as it is; one that is no double within kLargestNumber (an arc of nearly a whole
// circle on its chord) is left out, so the segment is straight.
bool bulgeInRange(const Group& g) {
    const std::optional<double> v = realValue(g.value);
    return v && std::fabs(*v) <= kLargestNumber;
}

// Empty when the value suits its group code, else what is wrong with it. A real number is
// held to kLargestNumber only where bounded says so.
QString checkValue(const Group& g, bool bounded = true) {
    if (isRealCode(g.code)) {
        const RealText v = readReal(g.value);
        if (!v.number)
            return atLine(g.line + 1) + shownValue(g.value) + QStringLiteral(" is not a number.");
        // A number beyond a double is beyond the bound too.
        if (bounded && (!v.value || std::fabs(*v.value) > kLargestNumber))
            return atLine(g.line + 1) + QStringLiteral("the number ") + shownValue(g.value) +
                   QStringLiteral(" is too large for a drawing.");
    } else if (isIntegerCode(g.code)) {
        const std::string_view text = withoutPlus(g.value);
        long long v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty() ||
            v < -2147483648LL || v > 2147483647LL)
            return atLine(g.line + 1) + shownValue(g.value) +
                   QStringLiteral(" is not a whole number.");
    }
    return {};
}

// Where a file's bytes come from: all of them at once from memory, or a file a piece at a time,
// so that a large drawing is never held whole beside what is read from it.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Back to the first byte.
    virtual void restart() = 0;
    // The next piece of bytes, valid until the next call; empty at the end.
    virtual std::string_view next() = 0;
    // True once a read failed; the pieces so far are then not the whole file.
    virtual bool failed() const { return false; }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    void restart() override { given_ = false; }
    std::string_view next() override {
        if (given_)
            return {};
        given_ = true;
        return bytes_;
    }

private:
    std::string_view bytes_;
    bool given_ = false;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(QFile& file) : file_(file), buffer_(kPiece) {}
    void restart() override {
        if (!file_.seek(0))
            failed_ = true;
    }
    std::string_view next() override {
        if (failed_)
            return {};
        const qint64 n = file_.read(buffer_.data(), static_cast<qint64>(buffer_.size()));
        if (n < 0) {
            failed_ = true;
            return {};
        }
        return {buffer_.data(), static_cast<size_t>(n)};
    }
    bool failed() const override { return failed_; }

private:
    static constexpr size_t kPiece = 256 * 1024;
    QFile& file_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

// What a first look over all the bytes tells: the first of them, and whether there is any
// but white space, any NUL, any line feed, any carriage return.
struct Survey {
    QByteArray head; // the first 512 bytes
    bool blank = true;
    bool nul = false;
    bool lineFeed = false;
    bool carriageReturn = false;
};

Survey survey(ByteSource& source) {
    Survey out;
    source.restart();
    for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
        if (out.head.size() < 512)
            out.head.append(piece.data(),
                            static_cast<qsizetype>(std::min<size_t>(
                                piece.size(), 512 - static_cast<size_t>(out.head.size()))));
        out.nul = out.nul || std::memchr(piece.data(), '\0', piece.size());
        out.lineFeed = out.lineFeed || std::memchr(piece.data(), '\n', piece.size());
        out.carriageReturn = out.carriageReturn || std::memchr(piece.data(), '\r', piece.size());
        if (out.blank)
            out.blank = piece.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
    }
    return out;
}

// A source's lines, without their ends, from its start; a byte-order mark that some editors
// put before UTF-8 text is passed over. The last line need not end.
class LineReader {
public:
    LineReader(ByteSource& source, char lineEnd) : source_(source), lineEnd_(lineEnd) {
        source_.restart();
        piece_ = source_.next();
        if (piece_.substr(0, 3) == "\xEF\xBB\xBF")
            piece_.remove_prefix(3);
    }
    // The next line, valid until the next call; false after the last one.
    bool next(std::string_view& line) {
        for (;;) {
            if (!piece_.empty()) {
                const size_t end = piece_.find(lineEnd_);
                if (end != std::string_view::npos) {
                    line = piece_.substr(0, end);
                    piece_.remove_prefix(end + 1);
                    if (!carry_.empty()) {
                        carry_.append(line);
                        held_.swap(carry_);
                        carry_.clear();
                        line = held_;
                    }
                    return true;
                }
                // A line that runs on into the next piece.
                carry_.append(piece_);
            }
            piece_ = source_.next();
            if (piece_.empty()) {
                if (carry_.empty())
                    return false;
                held_.swap(carry_);
                carry_.clear();
                line = held_;
                return true;
            }
        }
    }

private:
    ByteSource& source_;
    const char lineEnd_;
    std::string_view piece_;
    std::string carry_;
    std::string held_;
};

// The lines in pairs of group code and value, up to the group that ends the file (0 EOF).
class GroupReader {
public:
    enum class Step { Group, End, Problem };

    GroupReader(ByteSource& source, char lineEnd) : lines_(source, lineEnd) {}

    // The next group, whose value lasts until the next call; or the end; or why the file is no
    // drawing (a group code that is no number, a file that ends inside a group).
    Step next(Group& g, QString& problem) {
        if (done_)
            return Step::End;
        std::string_view codeLine;
        if (!lines_.next(codeLine)) {
            done_ = true;
            return Step::End;
        }
        const int line = static_cast<int>(2 * count_ + 1);
        const std::string_view code = withoutPlus(trimmed(codeLine));
        int number = 0;
        const auto r = std::from_chars(code.data(), code.data() + code.size(), number);
        const bool good = r.ec == std::errc() && r.ptr == code.data() + code.size() &&
                          !code.empty() && number >= -5 && number <= 1071;
        const bool blank = trimmed(codeLine).empty();
        QString bad;
        if (!good)
            bad = atLine(line) + QStringLiteral("the group code ") + shownValue(trimmed(codeLine)) +
                  QStringLiteral(" is not a number.");
        std::string_view valueLine;
        if (!lines_.next(valueLine)) {
            done_ = true;
            if (blank)
                return Step::End;
            problem = QStringLiteral("The file ends in the middle of a group.");
            return Step::Problem;
        }
        if (!good) {
            done_ = true;
            problem = bad;
            return Step::Problem;
        }
        g.code = number;
        g.value = trimmed(valueLine);
        g.whole = valueLine;
        if (!g.whole.empty() && g.whole.back() == '\r')
            g.whole.remove_suffix(1);
        g.line = line;
        ++count_;
        done_ = g.code == 0 && g.value == "EOF";
        return Step::Group;
    }
    // The groups handed on so far.
    long long count() const { return count_; }

private:
    LineReader lines_;
    long long count_ = 0;
    bool done_ = false;
};

// A section the walk reads: its name and the groups between its name and its ENDSEC, by their
// place among the file's groups.
struct Section {
    std::string name;
    long long begin = 0;
    long long end = 0;
};

// How the file's groups fall into sections, found before anything is read: the sections in
// order up to the first that is damaged, what is wrong there, the groups ahead of the first
// section and the entities of the ENTITIES sections.
struct Plan {
    std::vector<Section> sections;
    std::optional<QString> problem;
    int groupsBeforeFirstSection = 0;
    size_t entities = 0;
};

// The subclass of an attribute, or of its definition, that follows its text's: its own groups
// 71 and 72 are not the text's flags and justification.
bool isAttributeSubclass(std::string_view marker) {
    return marker == "AcDbAttribute" || marker == "AcDbAttributeDefinition";
}

// Parts of another entity rather than entities of their own. An insert's attributes follow it
// too, but each is a text of its own, placed in the drawing.
bool isSubEntity(std::string_view type) {
    return type == "VERTEX" || type == "SEQEND";
}

// Looks over every group of the file. A group code that is no number, or a file that ends inside
// a group, makes the file no drawing wherever it stands; it is the problem returned.
std::optional<QString> planSections(ByteSource& source, char lineEnd, Plan& plan) {
    GroupReader reader(source, lineEnd);
    enum class State { BeforeFirst, Between, Variables, Name, Inside, Damaged } state =
        State::BeforeFirst;
    // Before the first section: the groups other than comments, and the first of them.
    int before = 0;
    std::optional<Group> firstOutside;
    std::string firstOutsideValue;
    Section section;
    int sectionLine = 0;
    Group g;
    QString problem;
    for (;;) {
        const GroupReader::Step step = reader.next(g, problem);
        if (step == GroupReader::Step::Problem)
            return problem;
        if (step == GroupReader::Step::End)
            break;
        const long long index = reader.count() - 1;
        const bool sectionStart = g.code == 0 && g.value == "SECTION";
        switch (state) {
        case State::BeforeFirst:
            // Some writers put groups of their own ahead of the first section (a version
            // variable, say). They belong to no section and are passed over; the conversion
            // names them.
            if (sectionStart) {
                plan.groupsBeforeFirstSection = before;
                sectionLine = g.line;
                state = State::Name;
            } else if (!isComment(g.code)) {
                if (before++ == 0) {
                    firstOutside = g;
                    firstOutsideValue = std::string(g.value.substr(0, 41));
                }
            }
            break;
        case State::Variables:
            // A variable's values run up to the next group 0, which ends the run. The writers
            // that put variables here close their run with an ENDSEC of its own, as if it were
            // the header's; any other group 0 is looked at as one between sections.
            if (g.code != 0)
                break;
            section.end = index;
            plan.sections.push_back(section);
            state = State::Between;
            if (g.value == "ENDSEC")
                break;
            [[fallthrough]];
        case State::Between:
            if (isComment(g.code) || (g.code == 0 && g.value == "EOF"))
                break;
            if (sectionStart) {
                sectionLine = g.line;
                state = State::Name;
            } else if (g.code == 9) {
                // Older writers close the header after a variable or two and write the rest of
                // its variables after it, outside any section. They are read as the header's.
                section.name = "HEADER";
                section.begin = index;
                state = State::Variables;
            } else {
                plan.problem = atLine(g.line) + shownValue(g.value) +
                               QStringLiteral(" stands outside any section.");
                state = State::Damaged;
            }
            break;
        case State::Name:
            if (isComment(g.code))
                break;
            if (g.code != 2) {
                plan.problem =
                    atLine(sectionLine) + QStringLiteral("a section starts without its name.");
                state = State::Damaged;
                break;
            }
            section.name = std::string(g.value);
            section.begin = index + 1;
            state = State::Inside;
            break;
        case State::Inside:
            if (g.code == 0 && g.value == "ENDSEC") {
                section.end = index;
                plan.sections.push_back(section);
                state = State::Between;
            } else if (g.code == 0 && g.value == "EOF") {
                plan.problem = QStringLiteral("The file ends inside its ") +
                               QString::fromStdString(section.name) + QStringLiteral(" section.");
                state = State::Damaged;
            } else if (sectionStart) {
                // A section never holds another: one whose end is misspelt would otherwise
                // take in the next one whole.
                plan.problem = atLine(g.line) + QStringLiteral("the ") +
                               QString::fromStdString(section.name) +
                               QStringLiteral(" section is not closed before the next one begins.");
                state = State::Damaged;
            } else if (g.code == 0 && section.name == "ENTITIES" && !isSubEntity(g.value)) {
                ++plan.entities;
            }
            break;
        case State::Damaged:
            break; // only the group codes are still looked at
        }
    }
    if (state == State::Variables) {
        // Variables after the last section, with the file's end for their end.
        section.end = reader.count();
        plan.sections.push_back(section);
    }
    if (state == State::Name)
        plan.problem = atLine(sectionLine) + QStringLiteral("a section starts without its name.");
    else if (state == State::Inside)
        plan.problem = QStringLiteral("The file ends inside its ") +
                       QString::fromStdString(section.name) + QStringLiteral(" section.");
    else if (state == State::BeforeFirst && firstOutside &&
             !(firstOutside->code == 0 && firstOutsideValue == "EOF"))
        // A file without any section is no drawing.
        plan.problem = atLine(firstOutside->line) + shownValue(firstOutsideValue) +
                       QStringLiteral(" stands outside any section.");
    return std::nullopt;
}

// The groups of one entity, kept while it is read: its type name first.
class EntityGroups {
public:
    void clear() {
        records_.clear();
        text_.clear();
    }
    void add(const Group& g) {
        // A group read from a line holds its value within its whole; one made otherwise is
        // its value alone.
        const bool within = !g.whole.empty() && g.value.data() >= g.whole.data() &&
                            g.value.data() + g.value.size() <= g.whole.data() + g.whole.size();
        const std::string_view whole = within ? g.whole : g.value;
        if (text_.size() + whole.size() > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        records_.push_back({g.code, g.line, static_cast<uint32_t>(text_.size()),
                            static_cast<uint32_t>(whole.size()),
                            static_cast<uint32_t>(within ? g.value.data() - whole.data() : 0),
                            static_cast<uint32_t>(g.value.size())});
        text_.append(whole);
    }
    size_t size() const { return records_.size(); }
    Group operator[](size_t k) const {
        const Record& r = records_[k];
        const std::string_view whole = std::string_view(text_).substr(r.offset, r.size);
        return {r.code, whole.substr(r.lead, r.valueSize), r.line, whole};
    }

private:
    struct Record {
        int code;
        int line;
        uint32_t offset;
        uint32_t size;      // of the whole value
        uint32_t lead;      // blanks before the value
        uint32_t valueSize; // the value without its blanks
    };
    std::vector<Record> records_;
    std::string text_;
};

// A text's contents with the control codes a drawing writes for signs its keyboard lacks read
// as those signs: %%c the diameter sign, %%d the degree sign, %%p plus or minus (either
// case), and %%% the percent sign. Any other %% stands as written.
std::string withSpecialSigns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
            const char* sign = nullptr;
            switch (text[i + 2]) {
            case 'c':
            case 'C':
                sign = "\xC3\x98"; // Ø, in UTF-8 as the texts are held
                break;
            case 'd':
            case 'D':
                sign = "\xC2\xB0"; // °
                break;
            case 'p':
            case 'P':
                sign = "\xC2\xB1"; // ±
                break;
            case '%':
                sign = "%";
                break;
            default:
                break;
            }
            if (sign) {
                out += sign;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Takes what dxflib reads of each entity into the record that the walk below has made the
// target; dxflib hands an entity over when the next one begins.
class Collector final : public DL_CreationAdapter {
public:
    std::vector<DxfEntity>* list = nullptr;
    size_t index = 0;
    int insUnits = -1;
    int measurement = -1;
    // The target polyline lies in the mirrored plane: its vertices arrive after it.
    bool mirrorVertices = false;
    // The target text gives its alignment point (groups 11 and 21).
    bool alignmentPoint = false;
    // The target text's contents as the file gives them, which dxflib gets cut to what its line
    // reader takes; and whether they were cut to kDxfLongestText characters.
    std::string wholeText;
    bool textCut = false;

    void clearTarget() {
        list = nullptr;
        mirrorVertices = false;
    }
    void setTarget(std::vector<DxfEntity>& l) {
        list = &l;
        index = l.size() - 1;
        mirrorVertices = false;
    }
    DxfEntity* target(DxfEntity::Kind kind) {
        if (!list || index >= list->size())
            return nullptr;
        DxfEntity& e = (*list)[index];
        return e.kind == kind ? &e : nullptr;
    }

    // Before AutoCAD 2007's format (AC1021) a drawing's texts are written in the code page its
    // header names, not in UTF-8.
    std::string version;
    std::string codePage;

    void setVariableString(const std::string& key, const std::string& value, int) override {
        if (key == "$ACADVER")
            version = value;
        else if (key == "$DWGCODEPAGE")
            codePage = value;
    }
    void setVariableInt(const std::string& key, int value, int) override {
        if (key == "$INSUNITS")
            insUnits = value;
        else if (key == "$MEASUREMENT")
            measurement = value;
    }
    void addLine(const DL_LineData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Line)) {
            e->p0 = {d.x1, d.y1};
            e->p1 = {d.x2, d.y2};
        }
    }
    void addArc(const DL_ArcData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Arc)) {
            e->p0 = {d.cx, d.cy};
            e->radius = d.radius;
            e->startAngle = d.angle1;
            e->endAngle = d.angle2;
            const Plane p = plane();
            e->outOfPlane = p == Plane::Tilted;
            if (p == Plane::Mirrored) {
                // Seen from the drawing's side the arc runs the other way round: its end angle
                // becomes the start of the counterclockwise sweep. The sweep is the one its own
                // angles give (a whole circle stays one, however rounding falls mirrored).
                e->p0.x = -d.cx;
                const DxfArcAngles own = dxfArcAngles(d.angle1, d.angle2);
                e->startAngle = mirroredAngle(own.end);
                e->endAngle = e->startAngle;
                if (own.sweep < 360.0) {
                    e->endAngle += own.sweep;
                    if (e->endAngle >= 360.0)
                        e->endAngle -= 360.0;
                }
            }
        }
    }
    void addCircle(const DL_CircleData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Circle)) {
            e->p0 = {d.cx, d.cy};
            e->radius = d.radius;
            const Plane p = plane();
            e->outOfPlane = p == Plane::Tilted;
            if (p == Plane::Mirrored)
                e->p0.x = -d.cx;
        }
    }
    void addPolyline(const DL_PolylineData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Polyline)) {
            e->flags = d.flags;
            const Plane p = plane();
            e->outOfPlane = p == Plane::Tilted;
            mirrorVertices = p == Plane::Mirrored;
        }
    }
    void addVertex(const DL_VertexData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Polyline)) {
            // Mirroring turns each bulge's arc the other way round too.
            if (mirrorVertices)
                e->vertices.push_back({-d.x, d.y, -d.bulge});
            else
                e->vertices.push_back({d.x, d.y, d.bulge});
        }
    }
    void addText(const DL_TextData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Text))
            text(*e, d);
    }
    // An insert's attribute: its value is a text placed as a text is.
    void addAttribute(const DL_AttributeData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Text))
            text(*e, d);
    }
    void addInsert(const DL_InsertData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Insert)) {
            e->text = d.name;
            e->p0 = {d.ipx, d.ipy};
            e->scaleX = d.sx;
            e->scaleY = d.sy;
            e->rotation = d.angle;
            e->columns = d.cols;
            e->rows = d.rows;
            e->columnSpacing = d.colSp;
            e->rowSpacing = d.rowSp;
            const Plane p = plane();
            e->outOfPlane = p == Plane::Tilted;
            if (p == Plane::Mirrored) {
                // The plane's x axis is the drawing's -x: the placing, the turn and the
                // columns all run mirrored, which is the same insert with its x scale negated.
                e->p0.x = -d.ipx;
                e->rotation = -d.angle;
                e->scaleX = -d.sx;
                e->columnSpacing = -d.colSp;
            }
        }
    }

private:
    void text(DxfEntity& e, const DL_TextData& d) {
        e.p0 = {d.ipx, d.ipy};
        // Without its alignment point (groups 11, 21) a text is placed at its insertion point.
        e.p1 = alignmentPoint && std::isfinite(d.apx) && std::isfinite(d.apy)
                   ? DxfPoint{d.apx, d.apy}
                   : e.p0;
        e.height = d.height;
        e.rotation = d.angle * 180.0 / M_PI;
        e.text = withSpecialSigns(wholeText);
        e.textCut = textCut;
        // Values outside what they name are read as none (plain, left, baseline).
        const auto small = [](int v, int most) {
            return static_cast<int8_t>(v >= 0 && v <= most ? v : 0);
        };
        e.textFlags = small(d.textGenerationFlags, 6);
        e.alignH = small(d.hJustification, 5);
        e.alignV = small(d.vJustification, 3);
        e.scaleY = d.xScaleFactor;
        const Plane p = plane();
        e.outOfPlane = p == Plane::Tilted;
        if (p == Plane::Mirrored) {
            // Seen from the drawing's side the text reads mirrored: its placing and turn run
            // mirrored, which is the same text with its x scale negated.
            e.p0.x = -d.ipx;
            e.p1.x = -e.p1.x;
            e.rotation = -e.rotation;
            e.scaleX = -1;
        }
    }

    // Arcs, circles, polylines, texts and inserts are given in the coordinates of their own plane,
    // which the extrusion direction (groups 210, 220, 230) names. For (0, 0, 1) those are the
    // drawing's; for (0, 0, -1), the plane of a mirrored part, the arbitrary axis rule makes the
    // plane's x axis the drawing's -x, its y axis the drawing's y. Any other plane is tilted
    // against the drawing's and has no place on a lathe's X-Z plane.
    enum class Plane { Drawing, Mirrored, Tilted };
    Plane plane() {
        const double* n = getExtrusion()->getDirection();
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0) || !std::isfinite(length))
            return Plane::Tilted;
        // Writers put exact zeros here; a trace of rounding is still the drawing's own plane.
        constexpr double kFlat = 1e-9;
        if (std::fabs(n[0]) > kFlat * length || std::fabs(n[1]) > kFlat * length)
            return Plane::Tilted;
        return n[2] > 0 ? Plane::Drawing : Plane::Mirrored;
    }
    static double mirroredAngle(double degrees) {
        const double a = std::fmod(180.0 - degrees, 360.0);
        return a < 0 ? a + 360.0 : a;
    }
};

DxfEntity::Kind kindOf(const std::string& type) {
    using K = DxfEntity::Kind;
    if (type == "LINE")
        return K::Line;
    if (type == "ARC")
        return K::Arc;
    if (type == "POLYLINE" || type == "LWPOLYLINE")
        return K::Polyline;
    if (type == "CIRCLE")
        return K::Circle;
    if (type == "TEXT" || type == "ATTRIB")
        return K::Text;
    if (type == "INSERT")
        return K::Insert;
    return K::Other;
}

// A length unit that $INSUNITS names, other than inches (1) and millimetres (4): its system
// and its size in that system's unit (inches, millimetres); a unit of neither system is given in
// millimetres.
struct LengthUnit {
    int code;
    const char* name;
    DxfUnits system;
    double size;
};

constexpr double kMillimetresPerUsSurveyFoot = 1200'000.0 / 3937.0;
constexpr LengthUnit kLengthUnits[] = {
    {2, "feet", DxfUnits::Inch, 12.0},
    {3, "miles", DxfUnits::Inch, 63360.0},
    {5, "centimetres", DxfUnits::Millimetre, 10.0},
    {6, "metres", DxfUnits::Millimetre, 1e3},
    {7, "kilometres", DxfUnits::Millimetre, 1e6},
    {8, "microinches", DxfUnits::Inch, 1e-6},
    {9, "mils", DxfUnits::Inch, 1e-3},
    {10, "yards", DxfUnits::Inch, 36.0},
    {11, "angstroms", DxfUnits::Millimetre, 1e-7},
    {12, "nanometres", DxfUnits::Millimetre, 1e-6},
    {13, "microns", DxfUnits::Millimetre, 1e-3},
    {14, "decimetres", DxfUnits::Millimetre, 1e2},
    {15, "decametres", DxfUnits::Millimetre, 1e4},
    {16, "hectometres", DxfUnits::Millimetre, 1e5},
    {17, "gigametres", DxfUnits::Millimetre, 1e12},
    {18, "astronomical units", DxfUnits::Unknown, 1.495978707e14},
    {19, "light years", DxfUnits::Unknown, 9.4607304725808e18},
    {20, "parsecs", DxfUnits::Unknown, 3.0856775814913673e19},
    {21, "US survey feet", DxfUnits::Inch, kMillimetresPerUsSurveyFoot / 25.4},
    {22, "US survey inches", DxfUnits::Inch, kMillimetresPerUsSurveyFoot / 12.0 / 25.4},
    {23, "US survey yards", DxfUnits::Inch, 3.0 * kMillimetresPerUsSurveyFoot / 25.4},
    {24, "US survey miles", DxfUnits::Inch, 5280.0 * kMillimetresPerUsSurveyFoot / 25.4},
};

// The unit of an $INSUNITS code; none for inches, millimetres, no unit (0) and unknown codes.
const LengthUnit* lengthUnit(int code) {
    for (const LengthUnit& u : kLengthUnits)
        if (u.code == code)
            return &u;
    return nullptr;
}

// A name dxflib knows nothing of: it closes the previous entity and reads nothing more.
const std::string kNeutral = "CORVANE_SKIPPED";

// dxflib sizes a light polyline's vertex array from its count; a drawing's polyline has far
// fewer vertices than this.
constexpr int kMostVertices = 1'000'000;

struct RequiredValue {
    int code;
    const char* name;
};

// The values the conversion reads of a line and of an arc.
constexpr RequiredValue kLineValues[] = {{10, "the start point's x"},
                                         {20, "the start point's y"},
                                         {11, "the end point's x"},
                                         {21, "the end point's y"}};
constexpr RequiredValue kArcValues[] = {{10, "the centre's x"},
                                        {20, "the centre's y"},
                                        {40, "the radius"},
                                        {50, "the start angle"},
                                        {51, "the end angle"}};

// Values a message names before it says only that there are more: a polyline of a million
// vertices without their y would otherwise put a message of megabytes before the operator.
constexpr size_t kMostNamedMissing = 8;
const char* const kMoreMissing = " and more";

void noteMissing(std::string& missing, const std::string& what, int code) {
    const size_t named = static_cast<size_t>(std::count(missing.begin(), missing.end(), '('));
    if (named >= kMostNamedMissing) {
        if (!missing.ends_with(kMoreMissing))
            missing += kMoreMissing;
        return;
    }
    if (!missing.empty())
        missing += ", ";
    missing += what + " (group " + std::to_string(code) + ")";
}

// dxflib reads from a stream; one stream over one buffer serves every group handed to it.
class GroupBuffer final : public std::streambuf {
public:
    void set(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
};

class Walker {
public:
    Walker(ByteSource& source, char lineEnd, const Plan& plan)
        : source_(source), lineEnd_(lineEnd), plan_(plan), dxf_(std::make_unique<DL_Dxf>()),
          stream_(&buffer_) {
        // Sets up dxflib's reading state before groups are handed to it one by one.
        std::istringstream none;
        dxf_->in(none, &collector_);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    std::optional<QString> run(DxfDrawing& drawing) {
        try {
            return walk(drawing);
        } catch (const std::bad_alloc&) {
            // dxflib frees an array before it allocates the next one and keeps the freed
            // pointer when that allocation fails; its destructor would free it a second time.
            // Its state is left behind instead. Anything else thrown leaves its state whole, so
            // it is destroyed as usual.
            (void)dxf_.release();
            throw;
        }
    }

private:
    // The file cannot be read as it was when its sections were found (it changed, or a read
    // failed).
    static QString unreadable() { return QStringLiteral("The file cannot be read."); }

    std::optional<QString> walk(DxfDrawing& drawing) {
        drawing.groupsBeforeFirstSection = plan_.groupsBeforeFirstSection;
        drawing.entities.reserve(plan_.entities);
        GroupReader reader(source_, lineEnd_);
        reader_ = &reader;
        for (const Section& section : plan_.sections) {
            // Only these sections reach dxflib, and each only through its own guard; the
            // others (TABLES, OBJECTS, ...) hold nothing the import uses.
            const bool read =
                section.name == "HEADER" || section.name == "ENTITIES" || section.name == "BLOCKS";
            if (!read)
                continue;
            while (reader.count() < section.begin) {
                if (!nextGroup())
                    return unreadable();
            }
            if (section.name == "HEADER") {
                if (!header(section.end))
                    return unreadable();
            } else if (std::optional<QString> problem =
                           entities(section.end, section.name == "BLOCKS", drawing)) {
                return problem;
            }
        }
        reader_ = nullptr;
        if (source_.failed())
            return unreadable();
        if (plan_.problem)
            return plan_.problem;
        units(drawing);
        if (drawing.entities.empty())
            return QStringLiteral("The drawing holds no entities.");
        return std::nullopt;
    }

    // The units the header declares. A length unit other than inches and millimetres is
    // converted to the one of its own system, so that a round length stays round (50 mm, not
    // 1.9685 in); $MEASUREMENT says which for a unit of neither system, and for a drawing whose
    // $INSUNITS names no length (0, or a code of no unit).
    void units(DxfDrawing& drawing) const {
        const auto byMeasurement = [&] {
            if (collector_.measurement == 1)
                return DxfUnits::Millimetre;
            if (collector_.measurement == 0)
                return DxfUnits::Inch;
            return DxfUnits::Unknown;
        };
        if (collector_.insUnits == 1 || collector_.insUnits == 4) {
            drawing.units = collector_.insUnits == 1 ? DxfUnits::Inch : DxfUnits::Millimetre;
            return;
        }
        const LengthUnit* unit = lengthUnit(collector_.insUnits);
        if (!unit) {
            drawing.units = byMeasurement();
            return;
        }
        drawing.units = unit->system;
        drawing.unitScale = unit->size;
        if (unit->system == DxfUnits::Unknown) {
            // Astronomical lengths are defined in metres: millimetres unless the drawing says
            // inches.
            drawing.units =
                byMeasurement() == DxfUnits::Inch ? DxfUnits::Inch : DxfUnits::Millimetre;
            if (drawing.units == DxfUnits::Inch)
                drawing.unitScale /= 25.4;
        }
        drawing.unitName = unit->name;
    }

    // The next group into group_; false when the file no longer holds what the plan found.
    bool nextGroup() {
        QString problem;
        return reader_->next(group_, problem) == GroupReader::Step::Group;
    }

    // One group at a time through dxflib's own reading, which keeps the group that its
    // entity handlers look at; long values are cut to what its line reader takes (a text's
    // contents are taken whole from the file, not from dxflib).
    void feed(int code, std::string_view value) {
        // dxflib reads a comment that starts with its own name as its version, cutting the
        // text at a place such a comment need not reach; a comment means nothing to the import.
        if (isComment(code))
            return;
        text_.clear();
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, code);
        text_.append(digits, r.ptr);
        text_ += '\n';
        text_.append(value.substr(0, kLongestValue));
        text_ += '\n';
        buffer_.set(text_);
        stream_.clear();
        dxf_->readDxfGroups(stream_, &collector_);
    }

    // Only the header's variables reach dxflib: a group 9 with the values after it. Whatever
    // else a damaged header holds, an entity above all (whose counts dxflib sizes arrays
    // from), is passed over, and so is a value that is no number where one belongs.
    bool header(long long end) {
        bool inVariable = false;
        while (reader_->count() < end) {
            if (!nextGroup())
                return false;
            const Group& g = group_;
            if (g.code == 9) {
                inVariable = true;
                feed(g.code, g.value);
            } else if (g.code == 0) {
                inVariable = false;
            } else if (inVariable && !isComment(g.code) && g.code < 1000 &&
                       checkValue(g).isEmpty()) {
                feed(g.code, g.value);
            }
        }
        feed(0, "ENDSEC");
        return true;
    }

    // The section's entities one at a time, each with its groups up to the next entity.
    std::optional<QString> entities(long long end, bool blocks, DxfDrawing& drawing) {
        std::vector<DxfEntity>* list = blocks ? nullptr : &drawing.entities;
        // A section's own groups before its first entity.
        bool more = false;
        while (!more && reader_->count() < end) {
            if (!nextGroup())
                return unreadable();
            more = group_.code == 0;
        }
        while (more) {
            entity_.clear();
            entity_.add(group_);
            more = false;
            while (!more && reader_->count() < end) {
                if (!nextGroup())
                    return unreadable();
                more = group_.code == 0;
                if (!more)
                    entity_.add(group_);
            }
            // group_ (the next entity's type, when there is one) stays valid: nothing is read
            // until the next round.
            if (std::optional<QString> problem = oneEntity(blocks, list, drawing))
                return problem;
        }
        feed(0, "ENDSEC");
        collector_.clearTarget();
        return std::nullopt;
    }

    std::optional<QString> oneEntity(bool blocks, std::vector<DxfEntity>*& list,
                                     DxfDrawing& drawing) {
        const EntityGroups& groups = entity_;
        const Group typeGroup = groups[0];
        const std::string type(typeGroup.value);
        if (type.empty())
            return atLine(typeGroup.line) + QStringLiteral("an entity has no type name.");
        if (blocks && type == "BLOCK") {
            feed(0, kNeutral);
            collector_.clearTarget();
            std::string name;
            DxfBlock block;
            for (size_t k = 1; k < groups.size(); ++k) {
                const Group g = groups[k];
                if (QString problem = checkValue(g, placesOrSizes(type, g.code));
                    !problem.isEmpty())
                    return problem;
                if (g.code == 2)
                    name = std::string(g.value);
                else if (g.code == 10)
                    block.base.x = realValue(g.value).value_or(0);
                else if (g.code == 20)
                    block.base.y = realValue(g.value).value_or(0);
            }
            list = &drawing.blocks.try_emplace(name, std::move(block)).first->second.entities;
            return std::nullopt;
        }
        if (blocks && type == "ENDBLK") {
            feed(0, kNeutral);
            collector_.clearTarget();
            list = nullptr;
            return std::nullopt;
        }
        return entity(type, list);
    }

    // The types whose groups reach dxflib. Of dxflib's handlers, those of SPLINE (groups 72,
    // 73, 74) and LEADER (76) size arrays from a count in the file and so are never reached; a
    // HATCH's loops grow one group at a time but are not read either. The one handler that is
    // reached and sizes an array, LWPOLYLINE's (90), is told the count the file really gives.
    std::optional<QString> entity(const std::string& type, std::vector<DxfEntity>* list) {
        const EntityGroups& groups = entity_;
        const DxfEntity::Kind kind = kindOf(type);
        bool read = kind != DxfEntity::Kind::Other;
        if (type == "SEQEND")
            read = true;
        DxfEntity* owner = nullptr;
        if (type == "VERTEX") {
            // Vertices belong to the old-style polyline before them, and only to that.
            owner = collector_.target(DxfEntity::Kind::Polyline);
            read = owner && owner->type == "POLYLINE";
        }
        feed(0, read ? type : kNeutral);
        DxfEntity* record = nullptr;
        if (!isSubEntity(type)) {
            if (list) {
                DxfEntity e;
                e.type = type;
                e.kind = kind;
                // The type name is the value under the group code 0.
                e.line = groups[0].line + 1;
                e.paperSpace = inPaperSpace();
                // An attribute whose flags (group 70) say it is invisible is not shown.
                e.invisible = type == "ATTRIB" && (intGroup(70).value_or(0) & 1) != 0;
                list->push_back(std::move(e));
                collector_.setTarget(*list);
                record = &list->back();
                vertexNumber_ = 0;
            } else {
                collector_.clearTarget();
            }
        }
        if (!read)
            return std::nullopt;
        data_.clear();
        const size_t own = ownGroups();
        bool alignmentX = false, alignmentY = false;
        bool attributeSubclass = false;
        for (size_t k = 1; k < own; ++k) {
            const Group g = groups[k];
            if (g.code == 9 || isComment(g.code) || g.code >= 1000)
                continue;
            if (g.code == 100)
                attributeSubclass = isAttributeSubclass(g.value);
            // Later versions write an attribute's type (71: one line or many) and a 72 of their
            // own into its attribute subclass; dxflib would take them for the text's flags and
            // justification, which its text subclass gives.
            if (attributeSubclass && (g.code == 71 || g.code == 72))
                continue;
            alignmentX = alignmentX || g.code == 11;
            alignmentY = alignmentY || g.code == 21;
            const bool bulge = isBulge(type, g.code);
            if (QString problem = checkValue(g, !bulge && placesOrSizes(type, g.code));
                !problem.isEmpty())
                return problem;
            if (bulge && !bulgeInRange(g))
                continue;
            if (g.code == 5 && record)
                record->handle = std::string(g.value);
            if (!unusedByTheImport(g.code))
                data_.push_back(static_cast<uint32_t>(k));
        }
        if (record && kind == DxfEntity::Kind::Line)
            noteMissingValues(*record, kLineValues);
        else if (record && kind == DxfEntity::Kind::Arc)
            noteMissingValues(*record, kArcValues);
        else if (type == "VERTEX" && owner)
            noteMissingCoordinates(*owner);
        // dxflib gives an attribute without its alignment point the origin for one; it is
        // placed at its insertion point, as a text is.
        if (kind == DxfEntity::Kind::Text) {
            collector_.alignmentPoint = alignmentX && alignmentY;
            wholeText();
        }
        if (type == "LWPOLYLINE")
            return feedLightPolyline(record, groups[0].line + 1);
        for (const uint32_t k : data_) {
            const Group g = groups[k];
            feed(g.code, g.value);
        }
        return std::nullopt;
    }

    // A text's contents as dxflib keeps them (its last group 1), whole up to kDxfLongestText
    // characters, cut at a character's start beyond them.
    void wholeText() {
        std::string_view written;
        for (const uint32_t k : data_) {
            // A text's blanks are part of it: a note may start with blanks to stand apart.
            if (entity_[k].code == 1)
                written = entity_[k].whole;
        }
        const std::string held = heldAsUtf8(written);
        const std::string_view text = held;
        size_t characters = 0;
        size_t end = 0;
        for (; end < text.size(); ++end) {
            // A UTF-8 character starts at any byte but a continuation byte (10xxxxxx).
            if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 &&
                characters++ == static_cast<size_t>(kDxfLongestText))
                break;
        }
        collector_.wholeText.assign(text.substr(0, end));
        collector_.textCut = end < text.size();
    }

    // A text as the drawing's writer meant it, in UTF-8 as the texts are held. A drawing whose
    // header gives a version before AC1021 wrote it in its code page ($DWGCODEPAGE, Windows-1252
    // when it names none); one without a header is taken as UTF-8, as it was written by hand or
    // by a program that names nothing.
    std::string heldAsUtf8(std::string_view written) {
        const std::string named = collector_.version + '\0' + collector_.codePage;
        if (named != textBytesNamed_) {
            textBytesNamed_ = named;
            textBytes_ = textBytesOf(collector_.version, collector_.codePage, pageDecoder_);
        }
        if (textBytes_ == TextBytes::Utf8)
            return std::string(written);
        const QByteArray bytes(written.data(), static_cast<qsizetype>(written.size()));
        if (textBytes_ == TextBytes::Cp1252)
            return fromCp1252(bytes).toStdString();
        const QString text = pageDecoder_.decode(bytes);
        pageDecoder_.resetState();
        return text.toStdString();
    }

    // How texts are written under the header's version and code page; for another code page
    // than Windows-1252, `decoder` is made ready to read it.
    enum class TextBytes { Utf8, Cp1252, CodePage };
    static TextBytes textBytesOf(const std::string& version, const std::string& page,
                                 QStringDecoder& decoder) {
        if (version.empty() || version >= "AC1021")
            return TextBytes::Utf8;
        if (page.empty() || page == "ANSI_1252" || page == "ansi_1252")
            return TextBytes::Cp1252;
        // Other code pages by the names the character tables know them by ("ANSI_1251" is
        // windows-1251); a page they do not know is read as Windows-1252, the default.
        const std::string number =
            page.rfind("ANSI_", 0) == 0 || page.rfind("ansi_", 0) == 0 ? page.substr(5) : page;
        decoder = QStringDecoder(("windows-" + number).c_str());
        return decoder.isValid() ? TextBytes::CodePage : TextBytes::Cp1252;
    }

    // The groups that are the entity's own: an attribute's multi-line text (group 101
    // "Embedded Object" and the groups after it) has points, sizes, justification and text of
    // its own, which are not the attribute's.
    size_t ownGroups() const {
        const std::string_view type = entity_[0].value;
        if (type == "ATTRIB" || type == "ATTDEF") {
            for (size_t k = 1; k < entity_.size(); ++k)
                if (entity_[k].code == 101)
                    return k;
        }
        return entity_.size();
    }

    // The entity's first group of that code as a whole number, when it is one.
    std::optional<int> intGroup(int code) const {
        const size_t own = ownGroups();
        for (size_t k = 1; k < own; ++k) {
            const Group g = entity_[k];
            if (g.code != code)
                continue;
            const std::string_view text = withoutPlus(g.value);
            int v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size())
                return v;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Group 67 = 1 puts an entity on a layout's sheet (title frames, borders, viewports) rather
    // than among the drawing's own entities.
    bool inPaperSpace() const { return intGroup(67) == 1; }

    template <size_t N>
    void noteMissingValues(DxfEntity& e, const RequiredValue (&required)[N]) const {
        for (const RequiredValue& r : required) {
            if (std::none_of(data_.begin(), data_.end(),
                             [&](uint32_t k) { return entity_[k].code == r.code; }))
                noteMissing(e.missing, r.name, r.code);
        }
    }

    // An old-style polyline's vertex without its x or y; a vertex that only names a mesh's
    // face (flag 128 without 64) has no point to lack, and dxflib leaves it out.
    void noteMissingCoordinates(DxfEntity& owner) {
        int flags = 0;
        bool x = false, y = false;
        for (const uint32_t k : data_) {
            const Group g = entity_[k];
            x = x || g.code == 10;
            y = y || g.code == 20;
            if (g.code == 70)
                flags = static_cast<int>(std::strtol(std::string(g.value).c_str(), nullptr, 10));
        }
        if ((flags & 128) && !(flags & 64))
            return;
        ++vertexNumber_;
        const std::string vertex = "vertex " + std::to_string(vertexNumber_) + "'s ";
        if (!x)
            noteMissing(owner.missing, vertex + "x", 10);
        if (!y)
            noteMissing(owner.missing, vertex + "y", 20);
    }

    // dxflib trusts the vertex count (group 90) and writes a bulge given before the first
    // vertex in front of its array; it is told the true count and gets no such bulge.
    std::optional<QString> feedLightPolyline(DxfEntity* record, int line) {
        int vertices = 0;
        bool open = false; // a vertex whose y has not come yet
        for (const uint32_t k : data_) {
            const int code = entity_[k].code;
            if (code == 10) {
                if (open && record)
                    noteMissing(record->missing, "vertex " + std::to_string(vertices) + "'s y", 20);
                ++vertices;
                open = true;
            } else if (code == 20) {
                open = false;
            }
            if (vertices > kMostVertices)
                return atLine(line) + QStringLiteral("a polyline of more than ") +
                       QString::number(kMostVertices) +
                       QStringLiteral(" vertices is no drawing of a part.");
        }
        if (open && record)
            noteMissing(record->missing, "vertex " + std::to_string(vertices) + "'s y", 20);
        feed(90, std::to_string(vertices));
        bool seenVertex = false;
        for (const uint32_t k : data_) {
            const Group g = entity_[k];
            if (g.code == 90)
                continue;
            seenVertex = seenVertex || g.code == 10;
            if (g.code == 42 && !seenVertex)
                continue;
            feed(g.code, g.value);
        }
        return std::nullopt;
    }

    ByteSource& source_;
    const char lineEnd_;
    const Plan& plan_;
    std::unique_ptr<DL_Dxf> dxf_;
    Collector collector_;
    // How the texts are written, worked out once for the header's version and code page.
    std::string textBytesNamed_;
    TextBytes textBytes_ = TextBytes::Utf8;
    QStringDecoder pageDecoder_;
    GroupBuffer buffer_;
    std::istream stream_;
    std::string text_; // the group dxflib reads next
    GroupReader* reader_ = nullptr;
    Group group_;                // the group read last
    EntityGroups entity_;        // the groups of the entity being read
    std::vector<uint32_t> data_; // which of them dxflib gets
    int vertexNumber_ = 0;       // vertices of the current old-style polyline so far
};

// Reading runs out of memory only on a file far beyond any drawing; whatever the reader or
// dxflib throws becomes the reason the file cannot be opened.
template <typename Read> DxfReadResult guarded(Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        DxfReadResult result;
        result.problem = QStringLiteral("There is not enough memory to read the file.");
        return result;
    } catch (...) {
        // A library's own words mean nothing to the operator.
        DxfReadResult result;
        result.problem = QStringLiteral("The file cannot be read.");
        return result;
    }
}

// Text in UTF-16, with its byte-order mark or without: a DXF file's text is nearly all ASCII,
// so every other byte is NUL.
bool isUtf16(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    const qsizetype pairs = std::min<qsizetype>(bytes.size() / 2, 256);
    if (pairs < 4)
        return false;
    qsizetype nulFirst = 0, nulSecond = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        nulFirst += bytes[2 * i] == '\0' ? 1 : 0;
        nulSecond += bytes[2 * i + 1] == '\0' ? 1 : 0;
    }
    const auto most = [pairs](qsizetype n) { return n * 10 >= pairs * 9; };
    const auto few = [pairs](qsizetype n) { return n * 10 <= pairs; };
    return (most(nulFirst) && few(nulSecond)) || (most(nulSecond) && few(nulFirst));
}

DxfReadResult readSource(ByteSource& source) {
    DxfReadResult result;
    const Survey look = survey(source);
    if (source.failed()) {
        result.problem = QStringLiteral("The file cannot be read.");
        return result;
    }
    if (look.blank) {
        result.problem = QStringLiteral("The file is empty.");
        return result;
    }
    if (look.head.startsWith("AutoCAD Binary DXF")) {
        result.problem = QStringLiteral(
            "It is a binary DXF file. Save the drawing as an ASCII DXF file and open that.");
        return result;
    }
    if (isUtf16(look.head)) {
        result.problem = QStringLiteral(
            "It is a UTF-16 text file. Save the drawing as an ASCII DXF file and open that.");
        return result;
    }
    if (look.nul) {
        result.problem = QStringLiteral("It is not a text file.");
        return result;
    }
    // Lines end in LF or CR LF; a file written with CR alone (old Macintosh programs) has no LF
    // at all. A CR before LF is trimmed off with the value.
    const char lineEnd = !look.lineFeed && look.carriageReturn ? '\r' : '\n';
    Plan plan;
    if (std::optional<QString> problem = planSections(source, lineEnd, plan)) {
        result.problem = source.failed() ? QStringLiteral("The file cannot be read.") : *problem;
        return result;
    }
    DxfDrawing drawing;
    if (std::optional<QString> problem = Walker(source, lineEnd, plan).run(drawing)) {
        result.problem = *problem;
        return result;
    }
    result.drawing = std::move(drawing);
    return result;
}

} // namespace

DxfReadResult readDxf(const QByteArray& bytes) {
    return guarded([&] {
        MemorySource source(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        return readSource(source);
    });
}

DxfReadResult readDxfFile(const QString& path) {
    return guarded([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            DxfReadResult result;
            result.problem = QStringLiteral("The file cannot be read.");
            return result;
        }
        // Read a piece at a time, more than once: a large drawing is never held whole.
        FileSource source(file);
        return readSource(source);
    });
}
