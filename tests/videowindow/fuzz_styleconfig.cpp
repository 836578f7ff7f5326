// The video library's style files made of arbitrary bytes: the input, cut at its first two zero
// bytes, becomes OEMStyle.conf, IconSetting.Conf and PicSetting.Conf beside a program folder, read as
// the library reads them. Whatever they hold, the colour stays a colour, the paths stay under their
// folders' names and the button sheet keeps its four states.
#include <QString>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "../testlib/FuzzRequire.h"
#include "../testlib/FuzzScratch.h"
#include "CStyleConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = [] {
        const std::string dir = fuzzScratchDir();
        for (const char* sub : {"/bin", "/Resources", "/Resources/icons", "/Resources/buttons"})
            mkdir((dir + sub).c_str(), 0700);
        return dir;
    }();
    const uint8_t* parts[3] = {data, data + size, data + size};
    size_t sizes[3] = {size, 0, 0};
    for (int i = 0; i < 2; ++i) {
        const void* zero = std::memchr(parts[i], 0, sizes[i]);
        if (!zero)
            break;
        const uint8_t* next = static_cast<const uint8_t*>(zero) + 1;
        sizes[i + 1] = sizes[i] - size_t(next - parts[i]);
        sizes[i] = size_t(next - 1 - parts[i]);
        parts[i + 1] = next;
    }
    writeFuzzFileAnew(root + "/Resources/OEMStyle.conf", parts[0], sizes[0]);
    writeFuzzFileAnew(root + "/Resources/icons/IconSetting.Conf", parts[1], sizes[1]);
    writeFuzzFileAnew(root + "/Resources/buttons/PicSetting.Conf", parts[2], sizes[2]);

    CStyleConfig style(QString::fromStdString(root + "/bin"));
    Require(!style.GetResourcePath().isEmpty() && !style.GetButtonsPath().isEmpty());
    style.LoadMonitorBarStyle();
    style.LoadWidgetStyle();
    Require(style.BackgroundColor().isValid());
    for (const char* key : {"Up", "Zoom_In", "a/b"}) {
        const QString icon = style.GetIconPath(QLatin1String(key));
        Require(icon.startsWith(style.GetIconPath(QString()) + QLatin1Char('/')));
    }
    style.ReadStyleValue(QStringLiteral("Paneron_Widget/style"), QStringLiteral("OEMStyle.conf"));
    for (const char* button : {"PlayButton", "Stop", ""}) {
        const QString sheet =
            style.BuildButtonStyleSheet(QLatin1String(button), true, QStringLiteral("PicSetting.Conf"));
        Require(sheet.count(QStringLiteral("background-image:url(")) >= 4);
    }
    return 0;
}
