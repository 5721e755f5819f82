#pragma once

#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "widgets/file_name_edit.h"
#include "application/form.h"

// The main window: pick a file and an output mode, then Play.
class TForm1 : public TForm {
 public:
  TForm1();

  TButton* Button1;
  TComboBox* ComboBox1;
  TFileNameEdit* FileNameEdit1;

  // Starts the player on the chosen file and returns at once.
  void Button1Click(TObject* Sender);
  // A file dropped on the window becomes the file to play, as if picked.
  void FormDropFiles(TObject* Sender, const std::vector<std::string>& FileNames);
};

extern TForm1* Form1;
