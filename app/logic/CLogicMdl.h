#pragma once
// STAND-IN until the logic layer lands: the router of the logic threads, only as much as the
// application context needs to own it (create on first use, delete through the virtual destructor).
// The real router replaces this file and the library's sources.

class CLogicMdl {
public:
    CLogicMdl();
    virtual ~CLogicMdl();

    CLogicMdl(const CLogicMdl&) = delete;
    CLogicMdl& operator=(const CLogicMdl&) = delete;
};
