// What the preview pane and the PDF writer share of the web engine: a profile that keeps
// nothing on disk, and the settings under which a workbook's page is shown.
#pragma once

#include <functional>

class QObject;
class QWebEngineProfile;
class QWebEngineSettings;

// A profile of its own with no disk cache, cookies or history of the pages shown.
QWebEngineProfile *NewPrivateProfile(QObject *parent);

// Workbooks come from anywhere: their scripts never run, and their page reaches nothing but
// local files.
void RestrictWorkbookPage(QWebEngineSettings *settings);

class QWebEnginePage;

// A refresh in a cell (<meta http-equiv="refresh">) would take the page elsewhere once it
// has loaded, even to about:blank, which no navigation hook of the engine is asked about.
// This stops such a page at its load event, complete but with the refresh cancelled; the
// engine then reports the load as failed.
void CancelPageRefresh(QWebEnginePage *page);
// After a load of page reported as failed: done(true) when it was only stopped by
// CancelPageRefresh, done(false) when it truly failed. Asynchronous.
void AskWhetherRefreshCancelled(QWebEnginePage *page, const std::function<void(bool)> &done);
