#include "dialogs/ueditor.h"

#include "app/eve.h"

uEditor::uEditor(Eve *parent) : QDialog(parent)
{
    setupUi(this);
}

uEditor::~uEditor() = default;
