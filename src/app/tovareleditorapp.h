// The application object: starts the editor (placement, main frame, a file named on the
// command line or handed over by the desktop), handles Exit and Version Info, and makes
// sure the process's work folder goes away however the editor ends.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class CInstanceLink;
class CMainFrame;

class CTovarelEditorApp : public QObject
{
    Q_OBJECT

public:
    CTovarelEditorApp();
    ~CTovarelEditorApp() override;

    // Builds and shows the main window; files (the first one is opened) come from the
    // command line. False when the window cannot be created.
    bool InitInstance(const QStringList &files);

    CMainFrame *GetMainFrame() const { return m_pMainFrame.get(); }

private:
    void OnAppExit();
    void OnAppAbout();
    void InstallSignalHandlers();

    std::unique_ptr<CMainFrame> m_pMainFrame;
    // Makes this editor reachable by the others (New Window, Next Window).
    CInstanceLink *m_pInstanceLink = nullptr;
};
