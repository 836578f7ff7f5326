/* The public header of the device plug-in compiles as C on its own; the C view of its records has the
   same sizes as the C++ one. */
#include "QuenSDK.h"

#include <stddef.h>

size_t quensdk_c_record_sizes(size_t* out, size_t n)
{
    const size_t sizes[] = {sizeof(LOGIN_DEVICE_INFO),    sizeof(VG_Record_Query_Info),
                            sizeof(VG_Record_File_Info),  sizeof(SEARCH_DEVICE_INFO),
                            sizeof(VG_CONFIG_NET_COMMON), sizeof(VG_NET_CONFIGURE),
                            sizeof(VG_CHANNELNAME_CFG),   sizeof(LOGININFO),
                            sizeof(TALK_AUDIO_ABILITY),   sizeof(PtzCommandParam)};
    size_t i;
    for (i = 0; i < n && i < sizeof sizes / sizeof sizes[0]; ++i)
        out[i] = sizes[i];
    return i;
}
