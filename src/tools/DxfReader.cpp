#include "tools/DxfReader.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string_view>

#include <QFile>

namespace {

// Coordinates, radii, angles and scales beyond this are no lathe drawing; refusing them keeps
// every later computation (distances, single-precision extents, number text) finite.
constexpr double kLargestNumber = 1e9;
// dxflib reads lines of at most 1024 characters.
constexpr size_t kLongestValue = 1000;

struct Group {
    int code = 0;
    std::string value;
    int line = 0; // line of the group code, counted from 1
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
    std::string text(withoutPlus(value));
    // Some writers put a decimal comma; dxflib reads it as a point too.
    for (char& c : text) {
        if (c == ',')
            c = '.';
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
// arc's or circle's radius and angles, a text's height and angle, an insert's scales and
// angle, a block's base point. Only these are held to kLargestNumber; the others (an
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
    if (type == "TEXT")
        return code == 40 || code == 50;
    if (type == "INSERT")
        return code == 41 || code == 42 || code == 50;
    return false;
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
        if (!v.number || (bounded && !v.value))
            return atLine(g.line + 1) + shownValue(g.value) + QStringLiteral(" is not a number.");
        if (bounded && std::fabs(*v.value) > kLargestNumber)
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

// The file's lines in pairs of group code and value.
std::optional<QString> splitGroups(std::string_view all, std::vector<Group>& groups) {
    std::vector<std::string_view> lines;
    // Lines end in LF or CR LF; a file written with CR alone (old Macintosh programs) has no LF
    // at all. A CR before LF is trimmed off with the value.
    const char lineEnd =
        all.find('\n') == std::string_view::npos && all.find('\r') != std::string_view::npos
            ? '\r'
            : '\n';
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(lineEnd, start);
        if (end == std::string_view::npos)
            end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        Group g;
        g.line = static_cast<int>(i) + 1;
        const std::string_view code = withoutPlus(trimmed(lines[i]));
        const auto r = std::from_chars(code.data(), code.data() + code.size(), g.code);
        if (r.ec != std::errc() || r.ptr != code.data() + code.size() || code.empty() ||
            g.code < -5 || g.code > 1071)
            return atLine(g.line) + QStringLiteral("the group code ") +
                   shownValue(trimmed(lines[i])) + QStringLiteral(" is not a number.");
        g.value = std::string(trimmed(lines[i + 1]));
        const bool endOfFile = g.code == 0 && g.value == "EOF";
        groups.push_back(std::move(g));
        if (endOfFile)
            return std::nullopt;
    }
    if (lines.size() % 2 != 0 && !trimmed(lines.back()).empty())
        return QStringLiteral("The file ends in the middle of a group.");
    return std::nullopt;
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
                // becomes the start of the counterclockwise sweep.
                e->p0.x = -d.cx;
                e->startAngle = mirroredAngle(d.angle2);
                e->endAngle = mirroredAngle(d.angle1);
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
        if (DxfEntity* e = target(DxfEntity::Kind::Text)) {
            e->p0 = {d.ipx, d.ipy};
            e->height = d.height;
            e->rotation = d.angle * 180.0 / M_PI;
            e->text = d.text;
        }
    }
    void addInsert(const DL_InsertData& d) override {
        if (DxfEntity* e = target(DxfEntity::Kind::Insert)) {
            e->text = d.name;
            e->p0 = {d.ipx, d.ipy};
            e->scaleX = d.sx;
            e->scaleY = d.sy;
            e->rotation = d.angle;
        }
    }

private:
    // Arcs, circles and polylines are given in the coordinates of their own plane, which the
    // extrusion direction (groups 210, 220, 230) names. For (0, 0, 1) those are the drawing's;
    // for (0, 0, -1), the plane of a mirrored part, the arbitrary axis rule makes the plane's x
    // axis the drawing's -x, its y axis the drawing's y. Any other plane is tilted against the
    // drawing's and has no place on a lathe's X-Z plane.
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
    if (type == "TEXT")
        return K::Text;
    if (type == "INSERT")
        return K::Insert;
    return K::Other;
}

// Parts of another entity rather than entities of their own.
bool isSubEntity(const std::string& type) {
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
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

void noteMissing(std::string& missing, const std::string& what, int code) {
    if (!missing.empty())
        missing += ", ";
    missing += what + " (group " + std::to_string(code) + ")";
}

class Walker {
public:
    explicit Walker(const std::vector<Group>& groups)
        : groups_(groups), dxf_(std::make_unique<DL_Dxf>()) {
        // Sets up dxflib's reading state before groups are handed to it one by one.
        std::istringstream none;
        dxf_->in(none, &collector_);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    std::optional<QString> run(DxfDrawing& drawing) {
        try {
            return walk(drawing);
        } catch (...) {
            // dxflib frees an array before it allocates the next one and keeps the freed
            // pointer when that allocation fails; its destructor would free it a second time.
            // Its state is left behind instead.
            (void)dxf_.release();
            throw;
        }
    }

private:
    std::optional<QString> walk(DxfDrawing& drawing) {
        size_t i = 0;
        // Some writers put groups of their own ahead of the first section (a version variable,
        // say). They belong to no section and are passed over; the conversion names them. A
        // file without any section is no drawing and is refused below at its first group.
        const auto firstSection = std::find_if(groups_.begin(), groups_.end(), [](const Group& g) {
            return g.code == 0 && g.value == "SECTION";
        });
        if (firstSection != groups_.end()) {
            i = static_cast<size_t>(firstSection - groups_.begin());
            drawing.groupsBeforeFirstSection = static_cast<int>(std::count_if(
                groups_.begin(), firstSection, [](const Group& g) { return g.code != 999; }));
        }
        while (i < groups_.size()) {
            const Group& g = groups_[i];
            if (g.code == 999) {
                ++i;
                continue;
            }
            if (g.code == 0 && g.value == "EOF")
                break;
            if (g.code != 0 || g.value != "SECTION")
                return atLine(g.line) + shownValue(g.value) +
                       QStringLiteral(" stands outside any section.");
            if (i + 1 >= groups_.size() || groups_[i + 1].code != 2)
                return atLine(g.line) + QStringLiteral("a section starts without its name.");
            const std::string name = groups_[i + 1].value;
            size_t end = i + 2;
            while (end < groups_.size() &&
                   !(groups_[end].code == 0 &&
                     (groups_[end].value == "ENDSEC" || groups_[end].value == "EOF" ||
                      groups_[end].value == "SECTION")))
                ++end;
            if (end >= groups_.size() || groups_[end].value == "EOF")
                return QStringLiteral("The file ends inside its ") + QString::fromStdString(name) +
                       QStringLiteral(" section.");
            // A section never holds another: one whose end is misspelt would otherwise take
            // in the next one whole.
            if (groups_[end].value == "SECTION")
                return atLine(groups_[end].line) + QStringLiteral("the ") +
                       QString::fromStdString(name) +
                       QStringLiteral(" section is not closed before the next one begins.");
            // Only these sections reach dxflib, and each only through its own guard; the
            // others (TABLES, OBJECTS, ...) hold nothing the import uses.
            if (name == "HEADER") {
                header(i + 2, end);
            } else if (name == "ENTITIES" || name == "BLOCKS") {
                if (std::optional<QString> problem =
                        entities(i + 2, end, name == "BLOCKS", drawing))
                    return problem;
            }
            i = end + 1;
        }
        if (collector_.insUnits == 1)
            drawing.units = DxfUnits::Inch;
        else if (collector_.insUnits == 4)
            drawing.units = DxfUnits::Millimetre;
        else if (collector_.measurement == 1)
            drawing.units = DxfUnits::Millimetre;
        else if (collector_.measurement == 0)
            drawing.units = DxfUnits::Inch;
        if (drawing.entities.empty())
            return QStringLiteral("The drawing holds no entities.");
        return std::nullopt;
    }

    // One group at a time through dxflib's own reading, which keeps the group that its
    // entity handlers look at; long texts are cut to what its line reader takes.
    void feed(int code, const std::string& value) {
        std::istringstream group(std::to_string(code) + '\n' + value.substr(0, kLongestValue) +
                                 '\n');
        dxf_->readDxfGroups(group, &collector_);
    }

    // Only the header's variables reach dxflib: a group 9 with the values after it. Whatever
    // else a damaged header holds, an entity above all (whose counts dxflib sizes arrays
    // from), is passed over, and so is a value that is no number where one belongs.
    void header(size_t begin, size_t end) {
        bool inVariable = false;
        for (size_t k = begin; k < end; ++k) {
            const Group& g = groups_[k];
            if (g.code == 9) {
                inVariable = true;
                feed(g.code, g.value);
            } else if (g.code == 0) {
                inVariable = false;
            } else if (inVariable && g.code < 1000 && checkValue(g).isEmpty()) {
                feed(g.code, g.value);
            }
        }
        feed(0, "ENDSEC");
    }

    std::optional<QString> entities(size_t begin, size_t end, bool blocks, DxfDrawing& drawing) {
        std::vector<DxfEntity>* list = blocks ? nullptr : &drawing.entities;
        size_t i = begin;
        while (i < end && groups_[i].code != 0)
            ++i; // a section's own groups before its first entity
        while (i < end) {
            size_t next = i + 1;
            while (next < end && groups_[next].code != 0)
                ++next;
            const std::string& type = groups_[i].value;
            if (type.empty())
                return atLine(groups_[i].line) + QStringLiteral("an entity has no type name.");
            if (blocks && type == "BLOCK") {
                feed(0, kNeutral);
                collector_.clearTarget();
                std::string name;
                DxfBlock block;
                for (size_t k = i + 1; k < next; ++k) {
                    const Group& g = groups_[k];
                    if (QString problem = checkValue(g, placesOrSizes(type, g.code));
                        !problem.isEmpty())
                        return problem;
                    if (g.code == 2)
                        name = g.value;
                    else if (g.code == 10)
                        block.base.x = realValue(g.value).value_or(0);
                    else if (g.code == 20)
                        block.base.y = realValue(g.value).value_or(0);
                }
                list = &drawing.blocks.try_emplace(name, std::move(block)).first->second.entities;
            } else if (blocks && type == "ENDBLK") {
                feed(0, kNeutral);
                collector_.clearTarget();
                list = nullptr;
            } else if (std::optional<QString> problem = entity(i, next, list)) {
                return problem;
            }
            i = next;
        }
        feed(0, "ENDSEC");
        collector_.clearTarget();
        return std::nullopt;
    }

    // The types whose groups reach dxflib. Of dxflib's handlers, those of SPLINE (groups 72,
    // 73, 74) and LEADER (76) size arrays from a count in the file and so are never reached; a
    // HATCH's loops grow one group at a time but are not read either. The one handler that is
    // reached and sizes an array, LWPOLYLINE's (90), is told the count the file really gives.
    std::optional<QString> entity(size_t begin, size_t end, std::vector<DxfEntity>* list) {
        const std::string& type = groups_[begin].value;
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
                e.line = groups_[begin].line + 1;
                e.paperSpace = inPaperSpace(begin, end);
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
        std::vector<const Group*> data;
        for (size_t k = begin + 1; k < end; ++k) {
            const Group& g = groups_[k];
            if (g.code == 9 || g.code >= 1000)
                continue;
            const bool bulge = isBulge(type, g.code);
            if (QString problem = checkValue(g, !bulge && placesOrSizes(type, g.code));
                !problem.isEmpty())
                return problem;
            if (bulge && !bulgeInRange(g))
                continue;
            data.push_back(&g);
            if (g.code == 5 && record)
                record->handle = g.value;
        }
        if (record && kind == DxfEntity::Kind::Line)
            noteMissingValues(*record, data, kLineValues);
        else if (record && kind == DxfEntity::Kind::Arc)
            noteMissingValues(*record, data, kArcValues);
        else if (type == "VERTEX" && owner)
            noteMissingCoordinates(*owner, data);
        if (type == "LWPOLYLINE")
            return feedLightPolyline(data, record, groups_[begin].line + 1);
        for (const Group* g : data)
            feed(g->code, g->value);
        return std::nullopt;
    }

    // Group 67 = 1 puts an entity on a layout's sheet (title frames, borders, viewports) rather
    // than among the drawing's own entities.
    bool inPaperSpace(size_t begin, size_t end) const {
        for (size_t k = begin + 1; k < end; ++k) {
            if (groups_[k].code != 67)
                continue;
            const std::string_view text = withoutPlus(groups_[k].value);
            int v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            return r.ec == std::errc() && r.ptr == text.data() + text.size() && v == 1;
        }
        return false;
    }

    template <size_t N>
    static void noteMissingValues(DxfEntity& e, const std::vector<const Group*>& data,
                                  const RequiredValue (&required)[N]) {
        for (const RequiredValue& r : required) {
            if (std::none_of(data.begin(), data.end(),
                             [&](const Group* g) { return g->code == r.code; }))
                noteMissing(e.missing, r.name, r.code);
        }
    }

    // An old-style polyline's vertex without its x or y; a vertex that only names a mesh's
    // face (flag 128 without 64) has no point to lack, and dxflib leaves it out.
    void noteMissingCoordinates(DxfEntity& owner, const std::vector<const Group*>& data) {
        int flags = 0;
        bool x = false, y = false;
        for (const Group* g : data) {
            x = x || g->code == 10;
            y = y || g->code == 20;
            if (g->code == 70)
                flags = static_cast<int>(std::strtol(g->value.c_str(), nullptr, 10));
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
    std::optional<QString> feedLightPolyline(const std::vector<const Group*>& data,
                                             DxfEntity* record, int line) {
        int vertices = 0;
        bool open = false; // a vertex whose y has not come yet
        for (const Group* g : data) {
            if (g->code == 10) {
                if (open && record)
                    noteMissing(record->missing, "vertex " + std::to_string(vertices) + "'s y", 20);
                ++vertices;
                open = true;
            } else if (g->code == 20) {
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
        for (const Group* g : data) {
            if (g->code == 90)
                continue;
            seenVertex = seenVertex || g->code == 10;
            if (g->code == 42 && !seenVertex)
                continue;
            feed(g->code, g->value);
        }
        return std::nullopt;
    }

    const std::vector<Group>& groups_;
    std::unique_ptr<DL_Dxf> dxf_;
    Collector collector_;
    int vertexNumber_ = 0; // vertices of the current old-style polyline so far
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
    } catch (const std::exception& e) {
        DxfReadResult result;
        result.problem = QStringLiteral("The file cannot be read: ") + QString::fromUtf8(e.what());
        return result;
    } catch (...) {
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

DxfReadResult readBytes(const QByteArray& bytes) {
    DxfReadResult result;
    if (bytes.trimmed().isEmpty()) {
        result.problem = QStringLiteral("The file is empty.");
        return result;
    }
    if (bytes.startsWith("AutoCAD Binary DXF")) {
        result.problem = QStringLiteral(
            "It is a binary DXF file. Save the drawing as an ASCII DXF file and open that.");
        return result;
    }
    if (isUtf16(bytes)) {
        result.problem = QStringLiteral(
            "It is a UTF-16 text file. Save the drawing as an ASCII DXF file and open that.");
        return result;
    }
    if (bytes.contains('\0')) {
        result.problem = QStringLiteral("It is not a text file.");
        return result;
    }
    std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    // A byte-order mark that some editors put before UTF-8 text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<Group> groups;
    if (std::optional<QString> problem = splitGroups(text, groups)) {
        result.problem = *problem;
        return result;
    }
    DxfDrawing drawing;
    if (std::optional<QString> problem = Walker(groups).run(drawing)) {
        result.problem = *problem;
        return result;
    }
    result.drawing = std::move(drawing);
    return result;
}

} // namespace

DxfReadResult readDxf(const QByteArray& bytes) {
    return guarded([&] { return readBytes(bytes); });
}

DxfReadResult readDxfFile(const QString& path) {
    return guarded([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            DxfReadResult result;
            result.problem = QStringLiteral("The file cannot be read.");
            return result;
        }
        return readBytes(file.readAll());
    });
}
