// What the preview pane and the PDF writer share of the web engine: a profile that keeps
// nothing on disk, and the settings under which a workbook's page is shown.
#pragma once

class QObject;
class QWebEngineProfile;
class QWebEngineSettings;

// A profile of its own with no disk cache, cookies or history of the pages shown.
QWebEngineProfile *NewPrivateProfile(QObject *parent);

// Workbooks come from anywhere: their scripts never run, and their page reaches nothing but
// local files.
void RestrictWorkbookPage(QWebEngineSettings *settings);
