// The start of a one-file page (web/make-one-file.js puts it in): the page's scripts and the
// module's code come from the page itself, each script as a data: URL with its imports of the
// others turned to theirs, so that the page plays opened from disk as well as from a server.
// Not blob: URLs: a page opened from disk has no origin of its own, and Chromium then loads
// neither a module worker nor an audio worklet from its blob: URLs (Firefox does). The
// module and the show's image are inflated by the browser's DecompressionStream. show.js finds
// what it needs in window.oneFile.
(function () {
  var inside = JSON.parse(document.getElementById('one-file').textContent);
  var urls = {};

  // A page script by its name, as a URL that a module import, a worker or a worklet can load.
  function url(name) {
    if (!urls[name]) {
      var text = inside.sources[name].replace(
          /((?:\bfrom|\bimport)\s*\(?\s*)'\.\/([\w.-]+\.js)'/g,
          // In double quotes, which encodeURIComponent escapes (it leaves single ones).
          function (whole, before, file) { return before + '"' + url(file) + '"'; });
      urls[name] = 'data:text/javascript,' + encodeURIComponent(text);
    }
    return urls[name];
  }

  function inflated(base64) {
    var text = atob(base64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).arrayBuffer();
  }

  var module = document.documentElement.dataset.module;
  try {
    window.oneFile = {
      url: url,
      factory: url(module + '.js'),
      wasm: inflated(inside.wasm),
      image: inflated(document.getElementById('one-file-image').textContent.trim()),
    };
  } catch (error) {
    pageCannotLoad();
    document.getElementById('message').firstChild.textContent =
        'This browser cannot open the page (' + error.message + '). A current Chrome, Firefox ' +
        'or Safari can.';
    return;
  }
  import(url('show.js')).catch(function (error) {
    pageCannotLoad();
    document.getElementById('message').firstChild.textContent =
        'The page could not start its script (' + error.message + ').';
  });
})();
