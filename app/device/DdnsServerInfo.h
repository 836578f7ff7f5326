#pragma once
// The DDNS lookup: the DDNS server settings (one static record for the whole run, loaded once at
// start-up from User/Config.ini beside the program folder), the lookup of a device's current address
// by its id through the DDNS client libFarlook.so (ext/farlook, linked), and the texts of its error
// codes.
//
// Threads: the login module's threads look devices up, one lookup at a time (the module's retry lock);
// LoadSettings runs once on the GUI thread before them. The mutex guards only the fetch of the record
// in GetInstance, not its contents.
#include <QString>
#include <mutex>

class DdnsServerInfo {
public:
    static constexpr int kAnswerBytes = 284; // FARLOOK_ANSWER
    static constexpr int kQueryTimeoutMs = 6000;

    int nPort = 0;
    char szServer[256] = {};   // dotted address or host name
    char szResolved[256] = {}; // the dotted address found for a host name, kept for later lookups
    char szLoginName[64] = {};
    char szPassword[64] = {};
    bool bHostName = false; // szServer is not a numeric address

    // The program's record, built before main.
    static DdnsServerInfo* GetInstance();

    // Reads group DDNS of Config.ini in the folder "../User" beside the program folder (ProgramDir):
    // ServerIP, LoginName, LoginPwd (cut to their fields at a UTF-8 boundary) and ServerPort (0 when
    // absent or not a number). False when that folder does not exist; the record is then unchanged.
    bool LoadSettings();

    // Asks the DDNS server for the device devId. True when it knows the device: answer (kAnswerBytes)
    // then holds its entry (ReadDdnsAnswer reads it). False otherwise, with the reason in *error: 3 no
    // connection to the server (the host name is resolved again next time), or the server's or client's
    // code (7 to 9, see GetDdnsErrorText); answer is then untouched.
    bool QueryDevice(const char* devId, unsigned char* answer, int* error);
};

extern std::mutex DdnsServerInfoMutex;

// The text of a lookup error code: codes 0..9 the DDNS texts as they stand (not text keys),
// "Tip.DDNS UnKnown Error" for any other code.
void GetDdnsErrorText(int code, QString* text);

// What the login takes from a lookup's answer: the device's address, and its port (the media port at
// byte 144, or the one port at byte 132 when the ports at 140, 144 and 148 are all 0). The address is
// read up to its zero or the end of its field, whatever the server sent.
struct DdnsDeviceAddress {
    QString address;
    int port = 0;
};
DdnsDeviceAddress ReadDdnsAnswer(const unsigned char* answer);
