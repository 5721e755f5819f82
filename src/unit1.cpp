/*
 * Ties the window's controls to the player: the constructor hands the form its handlers by name
 * and then finds the three controls, which the handlers read and set.
 */
#include "unit1.h"

#include "player_command.h"
#include "process/process.h"

TForm1* Form1 = nullptr;

TForm1::TForm1()
    : TForm("TForm1",
            {
                {"Button1Click", TNotifyEvent([this](TObject* sender) { Button1Click(sender); })},
                {"FormDropFiles", TDropFilesEvent([this](TObject* sender, const std::vector<std::string>& files) {
                   FormDropFiles(sender, files);
                 })},
            }),
      Button1(FindComponent<TButton>("Button1")),
      ComboBox1(FindComponent<TComboBox>("ComboBox1")),
      FileNameEdit1(FindComponent<TFileNameEdit>("FileNameEdit1")) {}

void TForm1::Button1Click(TObject*) {
  TProcess Process;
  Process.Executable = "mplayer";
  Process.Parameters.Add("-vo");
  Process.Parameters.Add(OutputModeArgument(ComboBox1->ItemIndex()));
  Process.Parameters.Add(FileNameArgument(FileNameEdit1->FileName()));
  Process.Execute();
}

void TForm1::FormDropFiles(TObject*, const std::vector<std::string>& FileNames) {
  // Only the first file of a drop is taken; front() needs the list to hold at least one.
  FileNameEdit1->SetFileName(FileNames.front().c_str());
}
