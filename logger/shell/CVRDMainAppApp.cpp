#include "logger/shell/CVRDMainAppApp.h"

#include "logger/shell/CVRDMainAppDlg.h"
#include "logger/shell/SessionEndSignals.h"

#include <QApplication>
#include <QTimer>

namespace shell {

std::unique_ptr<CVRDMainAppDlg> CVRDMainAppApp::Launch()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    QCoreApplication::setApplicationName(QStringLiteral("PlovexLogger"));
    // The program ends when the root window has taken everything down, never because a window
    // closed.
    QApplication::setQuitOnLastWindowClosed(false);

    auto root = std::make_unique<CVRDMainAppDlg>();
    // A logout or shutdown ends the program as the window's close does, without a question.
    CVRDMainAppDlg* window = root.get();
    new SessionEndSignals([window] { window->EndSession(); }, window);
    root->show();
    QTimer::singleShot(0, root.get(), &CVRDMainAppDlg::Start);
    return root;
}

int CVRDMainAppApp::Run()
{
    const std::unique_ptr<CVRDMainAppDlg> root = Launch();
    QObject::connect(root.get(), &CVRDMainAppDlg::finished, qApp, [](int code) { QCoreApplication::exit(code); });
    return QApplication::exec();
}

}  // namespace shell
