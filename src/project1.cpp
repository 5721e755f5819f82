/*
 * Sets up the application, creates its one form, then runs it.
 */
#include "application/application.h"
#include "unit1.h"

int main(int argc, char** argv) {
  Application.SetName("Quorvane");
  Application.Initialize(argc, argv);
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
}
