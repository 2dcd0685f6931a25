// File > Import and File > Export: the file dialogs and the option dialogs of the exchange
// with spreadsheets and flash-card programs; the document reads and writes the files.
#pragma once

#include <QObject>

class CCommandManager;
class CMainView;

class CExchangeCommands : public QObject
{
    Q_OBJECT

public:
    CExchangeCommands(CMainView &view, CCommandManager *pCommands);
    void BindCommands();

private:
    void OnFileImport();
    void OnFileExport();

    CMainView &m_view;
    CCommandManager *m_pCommands;
};
