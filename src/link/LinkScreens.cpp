#include "link/LinkScreens.h"

#include "link/HostingDialog.h"
#include "link/RemoteDialog.h"

namespace datalink {

void runModemHosting(core::Context& cx, QWidget* parent) {
    HostSession host(cx, cx.serial);
    // The port could not be opened: the session has said so.
    if (!host.start()) return;
    HostingDialog dialog(host, parent);
    dialog.exec();
    host.stop();
}

void runModemRemote(core::Context& cx, QWidget* parent) {
    cx.areas().closeAll();
    PullSession session(cx, cx.serial);
    RemoteDialog dialog(cx, session, parent);
    dialog.exec();
}

}  // namespace datalink
