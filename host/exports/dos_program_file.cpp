// The file name of a show's DOS program in the build (SCROLL.EXE, ...), which --export-dos
// writes from: each show executable compiles this with its own DOS_PROGRAM_FILE.
extern const char kDosProgramFile[];
const char kDosProgramFile[] = DOS_PROGRAM_FILE;
