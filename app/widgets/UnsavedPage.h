#pragma once
// A page that can hold edits not yet saved. The main window's pages are asked through this before the
// program ends or restarts and before the user is switched (CGuiCenter::AskPagesToSave); such a page
// also asks by itself when it is left (its tab switched away from or closed). GUI thread only.
class UnsavedPage {
public:
    virtual ~UnsavedPage() = default;
    // When edits are unsaved: asks the operator whether to save them and saves or drops them as
    // answered. Nothing when there are none.
    virtual void AskToSaveChanges() = 0;
};
