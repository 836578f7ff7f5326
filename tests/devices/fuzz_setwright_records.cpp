// The configuration library's records as a device fills them, made of arbitrary bytes: the login
// record's summary and the network settings shown in the form, then the form taken back as the
// operator's entry. A form the checks take writes only sound fields, and reads back as it was typed.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../testlib/FuzzRequire.h"
#include "SetwrightRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SETWRIGHT_LOGIN_RECORD login;
    SETWRIGHT_NET_SETTINGS net;
    std::memset(&login, 0, sizeof login);
    std::memset(&net, 0, sizeof net);
    std::memcpy(&login, data, std::min(size, sizeof login));
    if (size > sizeof login)
        std::memcpy(&net, data + sizeof login, std::min(size - sizeof login, sizeof net));

    Require(setwright::DeviceTypeKey(login.nDevType) != nullptr);
    const setwright::NetForm form = setwright::FormOf(net);
    Require(form.ip.size() <= int(sizeof net.szIP) && form.mask.size() <= int(sizeof net.szMask) &&
            form.gateway.size() <= int(sizeof net.szGateway));
    setwright::FieldText(net.szMac, sizeof net.szMac);

    SETWRIGHT_NET_SETTINGS taken = net;
    if (setwright::TakeForm(form, &taken) == nullptr) {
        for (const char* field : {taken.szIP, taken.szMask, taken.szGateway})
            Require(std::memchr(field, 0, 20) != nullptr);
        const setwright::NetForm back = setwright::FormOf(taken);
        Require(back.ip == form.ip && back.mask == form.mask && back.gateway == form.gateway &&
                back.port == form.port);
        Require(std::memcmp(taken.szMac, net.szMac, sizeof net.szMac) == 0);
    }
    return 0;
}
