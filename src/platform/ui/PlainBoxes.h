#pragma once
// Qt's own windows show text the program does not compose: its file dialog asks before replacing
// a file by its name, its print dialog names a printer as the printing system describes it. A
// message box or label left to guess the format (Qt::AutoText) would take such a text for markup
// when it looks like it: an <img> in a file's name would have the program open that file itself,
// and wait for ever on a pipe.
namespace platform {

// From here on every message box that was left to guess is plain text, and so is every label of
// Qt's file, print and printer-properties dialogs; the web view's boxes, which escape the page's
// text themselves and are rich text, are left as they are. Called once the QApplication exists;
// calling it again changes nothing.
void installPlainBoxes();

} // namespace platform
