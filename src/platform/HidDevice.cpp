#include "platform/HidDevice.h"

#include <map>
#include <vector>

namespace {

// The global items a report's size depends on; Push and Pop keep and restore them together.
struct Globals {
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t id = 0;
};

int longest(const std::map<uint32_t, uint64_t>& bits) {
    uint64_t most = 0;
    for (const auto& [id, n] : bits)
        most = std::max(most, (n + 7) / 8);
    // Lengths count the report number byte in front of the data, numbered or not.
    return bits.empty() ? 0 : int(std::min<uint64_t>(most, 65535) + 1);
}

} // namespace

HidReportLengths ParseReportDescriptor(const QByteArray& d) {
    Globals g;
    std::vector<Globals> kept;
    std::map<uint32_t, uint64_t> inputBits, outputBits;
    HidReportLengths out;
    const qsizetype n = d.size();
    for (qsizetype i = 0; i < n;) {
        const auto prefix = uint8_t(d[i]);
        if (prefix == 0xFE) { // a long item: its size byte, its tag byte, then the data
            if (i + 1 >= n)
                break;
            i += 3 + uint8_t(d[i + 1]);
            continue;
        }
        int size = prefix & 3;
        if (size == 3)
            size = 4;
        if (i + 1 + size > n)
            break;
        uint32_t value = 0;
        for (int k = 0; k < size; ++k)
            value |= uint32_t(uint8_t(d[i + 1 + k])) << (8 * k);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 1) {
            switch (tag) {
            case 7:
                g.size = value;
                break;
            case 8:
                g.id = value;
                out.numbered = true;
                break;
            case 9:
                g.count = value;
                break;
            case 10:
                kept.push_back(g);
                break;
            case 11:
                if (!kept.empty()) {
                    g = kept.back();
                    kept.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == 0) {
            if (tag == 8)
                inputBits[g.id] += uint64_t(g.size) * g.count;
            else if (tag == 9)
                outputBits[g.id] += uint64_t(g.size) * g.count;
        }
        i += 1 + size;
    }
    out.input = longest(inputBits);
    out.output = longest(outputBits);
    return out;
}
