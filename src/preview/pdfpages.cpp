/*
 * Joins the PDF files of a print into one document, copies ranges of pages out of a PDF, and tells
 * of a PDF in memory how many pages it has and whether it shows anything. Joining collects the
 * pages of all parts first, because each page is stamped with the total as well as its own number.
 * Both functions that make a file end in WritePdf, which sends the output through a QSaveFile.
 * Inside, failures and cancelling travel as exceptions; the public functions turn them into return
 * values.
 */
#include "preview/pdfpages.h"

#include <QFile>
#include <QSaveFile>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Has to differ from the font names a page already uses, since AddNumberFont replaces an entry of
// the same name.
constexpr char kNumberFont[] = "/TvPageNumber";
constexpr double kNumberPointSize = 9;
// The baseline of the page numbers above the page's lower edge: the middle of a 15 mm
// margin, less half the height of the digits.
constexpr double kNumberBaseline = 18;

// Thrown to get out of the middle of qpdf's writing. JoinPdfFiles catches it ahead of
// std::exception, so a cancelled job leaves strError untouched.
struct CCancelled : std::exception
{
};

// Writes what qpdf produces into a QSaveFile, so that the target is replaced only by a
// complete file; stops the writing as soon as the job is cancelled.
class CSaveFilePipeline : public Pipeline
{
public:
    CSaveFilePipeline(QSaveFile &file, const std::atomic<bool> *pCancel)
        : Pipeline("save file", nullptr), m_file(file), m_pCancel(pCancel)
    {
    }
    void write(unsigned char const *data, size_t len) override
    {
        if (m_pCancel && m_pCancel->load())
            throw CCancelled();
        // Anything short of the full length is a failure; the exception leaves WritePdf before it
        // reaches commit().
        if (m_file.write(reinterpret_cast<const char *>(data), qint64(len)) != qint64(len))
            throw std::runtime_error(m_file.errorString().toStdString());
    }
    // Does not commit: WritePdf does that itself once the writer has returned.
    void finish() override {}

private:
    QSaveFile &m_file;
    // May be null, for a job that cannot be cancelled. Neither the flag nor the file is owned, so
    // both must outlive the pipeline.
    const std::atomic<bool> *m_pCancel;
};

// Width of text in Helvetica at size points; page numbers hold digits, spaces and "/".
double HelveticaWidth(const std::string &text, double size)
{
    // The widths are thousandths of the font size. "3 / 12" has three digits and three other
    // characters: 3 * 556 + 3 * 278 = 2502, about 22.5 points at size 9.
    double units = 0;
    for (const char c : text)
        units += c >= '0' && c <= '9' ? 556 : 278;
    return units * size / 1000;
}

std::string Number(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

void AddNumberFont(QPDFPageObjectHelper &page, QPDFObjectHandle font)
{
    // With true, qpdf first gives the page its own copy of resources that are inherited or
    // indirect, so that the new font entry stays on this page.
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (!fonts.isDictionary())
        fonts = QPDFObjectHandle::newDictionary();
    else if (fonts.isIndirect())
        fonts = fonts.shallowCopy(); // shared with other pages: ours changes alone
    fonts.replaceKey(kNumberFont, font);
    resources.replaceKey("/Font", fonts);
}

void StampPageNumber(QPDF &pdf, QPDFPageObjectHelper &page, int n, int count, QPDFObjectHandle font)
{
    const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    const std::string text = std::to_string(n) + " / " + std::to_string(count);
    // Centred between both edges, as the left one need not be 0. On a box from 0 to 595, a text
    // 22.5 wide starts at about 286.2.
    const double x = (box.llx + box.urx - HelveticaWidth(text, kNumberPointSize)) / 2;
    AddNumberFont(page, font);
    // The page's own drawing is closed in q ... Q, so that no state it leaves behind (a
    // flipped coordinate system, a colour) moves or hides the number.
    page.addPageContents(pdf.newStream("q\n"), true);
    // This stream goes behind the page's contents, the "q" before them. The leading line break
    // keeps "Q" apart from whatever the contents end with.
    page.addPageContents(pdf.newStream("\nQ\nq BT " + std::string(kNumberFont) + " " +
                                       Number(kNumberPointSize) + " Tf 0 g " + Number(x) + " " +
                                       Number(box.lly + kNumberBaseline) + " Td (" + text +
                                       ") Tj ET Q\n"),
                         false);
}

// Recognises the links that the preview page puts on its row numbers, such as "about:Workbook#12".
// An annotation that lacks any step on the way to a URI string is not one, and so is kept.
bool IsRowLink(QPDFObjectHandle annotation)
{
    if (!annotation.isDictionary() || !annotation.getKey("/Subtype").isNameAndEquals("/Link"))
        return false;
    QPDFObjectHandle action = annotation.getKey("/A");
    if (!action.isDictionary())
        return false;
    QPDFObjectHandle uri = action.getKey("/URI");
    if (!uri.isString())
        return false;
    const QString link = QString::fromStdString(uri.getUTF8Value());
    return link.startsWith(QLatin1String("about:Workbook#"), Qt::CaseInsensitive);
}

void DropRowLinks(QPDFPageObjectHelper &page)
{
    QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
    if (!annotations.isArray())
        return;
    std::vector<QPDFObjectHandle> kept;
    for (const QPDFObjectHandle &annotation : annotations.aitems()) {
        if (!IsRowLink(annotation))
            kept.push_back(annotation);
    }
    // Nothing was dropped, so the page keeps its array untouched.
    if (kept.size() == size_t(annotations.getArrayNItems()))
        return;
    if (kept.empty())
        page.getObjectHandle().removeKey("/Annots");
    else
        page.getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
}

void WritePdf(QPDF &pdf, const QString &strOutPath, const std::atomic<bool> *pCancel)
{
    QSaveFile file(strOutPath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    CSaveFilePipeline pipeline(file, pCancel);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&pipeline);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    // The flag may have been set after the last block was written; this is the last look at it
    // before the target is replaced.
    if (pCancel && pCancel->load())
        throw CCancelled();
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// Finds the first operator of a content stream that shows text or an inline picture.
class CShownMarkFinder : public QPDFObjectHandle::ParserCallbacks
{
public:
    bool m_bFound = false;

    void handleObject(QPDFObjectHandle object) override
    {
        if (!object.isOperator())
            return;
        const std::string op = object.getOperatorValue();
        // The two quote operators also show text, after moving to the next line; "BI" begins an
        // inline picture.
        if (op == "Tj" || op == "TJ" || op == "'" || op == "\"" || op == "BI") {
            m_bFound = true;
            // Ends only the current parse; m_bFound stays set, so one finder can serve several
            // streams.
            terminateParsing();
        }
    }
    void handleEOF() override {}
};

// Looks for pictures, then for text in the page's own contents, then inside its forms. Lines and
// filled areas do not count: a page with nothing but a background or borders is taken as empty.
bool PageShowsAnything(QPDFPageObjectHelper &page)
{
    bool found = false;
    page.forEachImage(
        true, [&](QPDFObjectHandle &, QPDFObjectHandle &, const std::string &) { found = true; });
    if (found)
        return true;
    CShownMarkFinder finder;
    page.parseContents(&finder);
    // Text drawn inside a form (a group of the page's drawing) counts as well.
    page.forEachFormXObject(true,
                            [&](QPDFObjectHandle &form, QPDFObjectHandle &, const std::string &) {
                                // The walk over the forms runs to its end, so once something is
                                // found the remaining ones are skipped without parsing.
                                if (!finder.m_bFound)
                                    QPDFPageObjectHelper(form).parseContents(&finder);
                            });
    return finder.m_bFound;
}

// Throws when the file cannot be read as a PDF. The page objects taken from the result depend on
// it, so the caller has to keep it while they are in use.
std::unique_ptr<QPDF> OpenPdf(const QString &path)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(QFile::encodeName(path).constData());
    return pdf;
}

} // namespace

int CountPdfPages(const QByteArray &pdf, QString &strError)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        // qpdf reads from the given buffer without copying it, so pdf must stay unchanged while
        // document lives. The name "slice" only serves its messages.
        document.processMemoryFile("slice", pdf.constData(), size_t(pdf.size()));
        return int(document.getAllPages().size());
    } catch (const std::exception &e) {
        strError = QString::fromStdString(e.what());
        return -1;
    }
}

bool PdfShowsAnything(const QByteArray &pdf)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("slice", pdf.constData(), size_t(pdf.size()));
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(document).getAllPages()) {
            if (PageShowsAnything(page))
                return true;
        }
        return false;
    } catch (const std::exception &) {
        // A document that cannot be read counts as one that shows nothing.
        return false;
    }
}

// Returns false both when cancelled and on failure; only a failure writes strError.
bool JoinPdfFiles(const QStringList &arrParts, const QString &strOutPath,
                  const std::atomic<bool> &cancel, QString &strError)
{
    try {
        // The parts stay open until the joined file is written: their pages are read then.
        std::vector<std::unique_ptr<QPDF>> parts;
        // Declared after parts and therefore destroyed before them, while the documents its pages
        // came from still exist.
        QPDF out;
        out.setSuppressWarnings(true);
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        for (const QString &path : arrParts) {
            if (cancel.load())
                return false;
            parts.push_back(OpenPdf(path));
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*parts.back()).getAllPages())
                outPages.addPage(page, false);
        }
        // One indirect object, which the font entries of all pages refer to. Helvetica is a
        // standard PDF font, so no font file is embedded.
        QPDFObjectHandle font = out.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                    "/Encoding /WinAnsiEncoding >>"));
        // Fetched again from the joined document: adding a page of another document makes a copy,
        // and the changes below must go to the copies.
        std::vector<QPDFPageObjectHelper> pages = outPages.getAllPages();
        const int count = int(pages.size());
        for (int i = 0; i < count; ++i) {
            if (cancel.load())
                return false;
            DropRowLinks(pages[size_t(i)]);
            StampPageNumber(out, pages[size_t(i)], i + 1, count, font);
        }
        WritePdf(out, strOutPath, &cancel);
        return true;
    } catch (const CCancelled &) {
        return false;
    } catch (const std::exception &e) {
        strError = QString::fromStdString(e.what());
        return false;
    }
}

// The ranges count from 1 and include both ends. They are added in the given order, so pages in
// overlapping ranges appear again.
bool CopyPdfPages(const QString &strInPath, const std::vector<std::pair<int, int>> &arrRanges,
                  const QString &strOutPath, QString &strError)
{
    try {
        const std::unique_ptr<QPDF> in = OpenPdf(strInPath);
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*in).getAllPages();
        QPDF out;
        out.setSuppressWarnings(true);
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        const int count = int(pages.size());
        auto ranges = arrRanges;
        // No ranges means the whole document.
        if (ranges.empty())
            ranges.emplace_back(1, count);
        for (const auto &[first, last] : ranges) {
            // Ranges are cut to the pages that exist: with 10 pages, 0 to 2 gives 1 and 2, and 9
            // to 20 gives 9 and 10. A range whose first page lies after its last adds nothing.
            for (int n = std::max(first, 1); n <= std::min(last, count); ++n)
                outPages.addPage(pages[size_t(n - 1)], false);
        }
        WritePdf(out, strOutPath, nullptr);
        return true;
    } catch (const std::exception &e) {
        strError = QString::fromStdString(e.what());
        return false;
    }
}
