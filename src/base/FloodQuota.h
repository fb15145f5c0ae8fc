#pragma once

// A chat server's flood limit, as it counts the chat lines of one connection. The defaults are a PvPGN
// server's (bnetd.conf: quota_wrapline 40, quota_lines 5, quota_time 5, quota_maxline 200); an operator
// can change them, and so can the [Kestrel] section of the settings file.
struct FloodQuota {
    // "QuotaBytesPerUnit": a line costs one unit per started this many bytes of UTF-8 (at least one).
    int bytesPerUnit = 40;
    // "QuotaUnits": a line is refused when the units of the recent lines, its own included, reach this.
    int units = 5;
    // "QuotaSeconds": how long the server keeps counting a line.
    int seconds = 5;
    // "QuotaMaxLine": a longer line (in UTF-8 bytes) is refused outright, and costs nothing.
    int maxLineBytes = 200;

    // The longest plain line that passes a rested count: one unit below the limit, and no longer than
    // the server takes at all.
    int longestLineBytes() const {
        const int byUnits = (units - 1) * bytesPerUnit;
        return byUnits < maxLineBytes ? byUnits : maxLineBytes;
    }

    bool operator==(const FloodQuota& other) const {
        return bytesPerUnit == other.bytesPerUnit && units == other.units && seconds == other.seconds &&
               maxLineBytes == other.maxLineBytes;
    }
};
