// The name of a show's web module (scrollshow, ...), which --export-web writes the page with:
// each show executable compiles this with its own WEB_MODULE.
extern const char kWebModule[];
const char kWebModule[] = WEB_MODULE;
