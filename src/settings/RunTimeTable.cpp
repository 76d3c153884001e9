/*
 * Sums seconds by category into the first entry that matches or is free, and appends an entry when
 * every one is taken.
 */
#include "settings/RunTimeTable.h"

void RunTimes::ResetRunTimes() {
    entries_.assign(3, RunTimeEntry{});
    entries_[0].Category = kWaitUserCategory;
    entries_[1].Category = kWaitToolChangeCategory;
}

void RunTimes::AddRunTime(int16_t category, float seconds) {
    for (RunTimeEntry& e : entries_) {
        if (e.Category == category) {
            e.Seconds += seconds;
            return;
        }
        // Entries fill in order, so no matching entry ever lies past a free one.
        if (e.Category == 0) {
            e.Seconds = seconds;
            e.Category = category;
            return;
        }
    }
    entries_.push_back({seconds, category});
}
