#pragma once

// The day's live-broadcast programmes, read from the downloaded JSON file "livelist" of the program folder: each
// programme's start and end as minutes after midnight (UTC+8, the broadcaster's day). A list never spans midnight.

#include <string>
#include <vector>

struct LiveRoomInfo {
    std::string strStart; // "09:30"
    std::string strEnd;
    std::string strLecturer;
    std::string strTitle;
    int nStartMinute = 0;
    int nEndMinute = 0;

    void Clear() {
        strStart.clear();
        strEnd.clear();
        strLecturer.clear();
        strTitle.clear();
    }
};

// A text longer than 4 characters: its first two characters x 60 plus the two at positions 3 and 4 ("09:30"
// gives 570); anything shorter gives 0 ("9:30" too). Non-digits count as the number they start, else 0.
int ParseHourMinute(const std::string& text);
// The market clock now as minutes after midnight in UTC+8.
int CurrentMinuteOfDay();
// UTF-8 bytes to code page 936 through UTF-16; false when there is nothing to convert.
bool Utf8ToAnsiString(const char* pBytes, int nLength, std::string& out);
// Parses the live-list JSON into the list (programmes without a lecturer are skipped). True when "result" is 0
// and "data" is present and not null; a text that is not JSON, or has another shape, gives false and no list.
bool ParseLiveList(const std::string& text, std::vector<LiveRoomInfo>& list);
// Reads "livelist" of the program folder and parses it; false when it is missing, unreadable or does not parse.
bool LoadLiveList(std::vector<LiveRoomInfo>& list);
// The first programme in list order running at minute now (ends included); false when none.
bool FindCurrentLive(const std::vector<LiveRoomInfo>& list, int nNow, LiveRoomInfo& out);
// The programme with the smallest start after now; false when none.
bool FindNextLive(const std::vector<LiveRoomInfo>& list, int nNow, LiveRoomInfo& out);
