#pragma once
// STAND-IN until the data center lands: the alarm-linkage item that an AlarmLinkTask of the
// application context owns a copy of. Only its completeness matters here (the context deletes the
// items of tasks it clears); the data center replaces this header with the real record.

struct AlarmLinkItem {
    virtual ~AlarmLinkItem() = default;
};
