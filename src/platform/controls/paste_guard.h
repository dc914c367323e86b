#pragma once

#include <QMimeData>

// A text field that pastes nothing when there is nothing to paste. When no program owns the
// clipboard (or the selection, for the middle button), the window system hands Qt data with no
// format at all, and Qt 6.4's text control crashes inserting it. Every paste road (the keys, the
// middle button, the context menu, a drop) comes through these two. Needed on Qt 6.4 (Debian 12);
// Qt 6.8 (Debian 13) no longer crashes there, and the guard costs it nothing.
template <class TextEdit>
class PasteGuarded : public TextEdit {
public:
    using TextEdit::TextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return holdsData(source) && TextEdit::canInsertFromMimeData(source);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (holdsData(source))
            TextEdit::insertFromMimeData(source);
    }

private:
    static bool holdsData(const QMimeData* source) { return source != nullptr && !source->formats().isEmpty(); }
};
