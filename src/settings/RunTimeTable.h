#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Seconds booked by category during a run: 101 waiting for the operator, 102 waiting for tool
// changes, any other non-zero value the tool in cutting position; 0 marks a free entry.
struct RunTimeEntry {
    float Seconds = 0;
    int16_t Category = 0;
};

inline constexpr int16_t kWaitUserCategory = 101;
inline constexpr int16_t kWaitToolChangeCategory = 102;

// The run-time table. Entries count from 1 as the operator's log shows them; entries are never
// removed or sorted, and the table grows by one whenever no free entry is left.
class RunTimes {
public:
    RunTimes() { ResetRunTimes(); }

    void ResetRunTimes();
    void AddRunTime(int16_t category, float seconds);

    int size() const { return static_cast<int>(entries_.size()); }
    // 1-based, as in the log.
    const RunTimeEntry& entry(int index) const { return entries_[static_cast<size_t>(index - 1)]; }

private:
    std::vector<RunTimeEntry> entries_;
};
