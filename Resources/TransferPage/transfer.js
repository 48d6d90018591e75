// The transfer pages (books, fonts): list the files on the phone, upload, download and delete
// them. Every "/files" request carries the access code the phone shows (the address carries
// it as "?k=CODE"; without it the page asks for it). What differs between the pages is in the
// page: the accepted types on its file input, its list's rows (class "data-row-class" of the
// body) and its messages (the other data attributes of the body; "{name}" stands for a file).
(function () {
  'use strict';

  var code = new URLSearchParams(window.location.search).get('k') || '';
  var $ = function (id) { return document.getElementById(id); };
  var page = document.body.dataset;
  var named = function (text, name) { return text.split('{name}').join(name); };

  function setStatus(text, isError) {
    $('status').textContent = text;
    $('status').className = isError ? 'error' : '';
  }

  function withCode(path) {
    return path + (path.indexOf('?') < 0 ? '?' : '&') + 'k=' + encodeURIComponent(code);
  }

  function request(method, path, body, onDone, onProgress) {
    var xhr = new XMLHttpRequest();
    xhr.open(method, withCode(path));
    xhr.setRequestHeader('X-Access-Code', code);
    if (onProgress && xhr.upload) xhr.upload.onprogress = onProgress;
    xhr.onload = function () { onDone(xhr.status, xhr.responseText); };
    xhr.onerror = function () { onDone(0, ''); };
    xhr.send(body);
  }

  var paused = '输错访问码的次数太多，请稍后再试';
  // While someone guesses the code the phone takes no code from any browser that has not shown
  // it yet; the line that asks for the code says so until it is over.
  var codeLine = document.querySelector('#code-form label');
  var askLine = codeLine.textContent;
  var guessing = '有人在猜访问码，手机暂时不受理任何访问码（已经输对的浏览器不受影响），请过一会儿再点确定';

  function askForCode(wrong, line) {
    $('main').hidden = true;
    $('code-box').hidden = false;
    codeLine.textContent = line || askLine;
    codeLine.className = line ? 'error' : '';
    setStatus(wrong ? '访问码不对，请再输入一次' : '', wrong);
    $('code-input').focus();
  }

  // A 429: this computer missed too often, or someone is guessing (the answer says which).
  function refused(text) {
    if (!/guessing/.test(text)) return setStatus(paused, true);
    $('code-input').value = code;
    askForCode(false, guessing);
  }

  function showList(files) {
    var list = document.querySelector('#main tbody');
    list.textContent = '';
    files.forEach(function (file) {
      var row = document.createElement('tr');
      row.className = page.rowClass;
      var name = document.createElement('td');
      name.className = 'name';
      name.textContent = file.name;
      var size = document.createElement('td');
      size.className = 'size';
      size.textContent = file.size;
      var actions = document.createElement('td');
      actions.className = 'actions';
      var download = document.createElement('a');
      download.className = 'download';
      download.textContent = '下载';
      download.href = withCode('/files/' + encodeURIComponent(file.name));
      download.setAttribute('download', file.name);
      var remove = document.createElement('button');
      remove.className = 'delete';
      remove.type = 'button';
      remove.textContent = '删除';
      remove.addEventListener('click', function () { deleteFile(file.name); });
      actions.appendChild(download);
      actions.appendChild(remove);
      row.appendChild(name);
      row.appendChild(size);
      row.appendChild(actions);
      list.appendChild(row);
    });
    $('empty').hidden = files.length > 0;
  }

  function refresh() {
    request('GET', '/files?t=' + Date.now(), null, function (status, text) {
      if (status === 403) return askForCode(true);
      if (status === 429) return refused(text);
      if (status !== 200) return setStatus(page.listFailed, true);
      $('code-box').hidden = true;
      $('main').hidden = false;
      var files = [];
      try { files = JSON.parse(text); } catch (e) { files = []; }
      showList(files);
    });
  }

  function deleteFile(name) {
    if (!window.confirm(named(page.confirmDelete, name))) return;
    request('POST', '/files/' + encodeURIComponent(name), null, function (status, text) {
      if (status === 200) setStatus('已删除 ' + name, false);
      else if (status === 403) return askForCode(true);
      else if (status === 429) return refused(text);
      else if (status === 409 && page.inUse) setStatus(named(page.inUse, name), true);
      else setStatus('没能删除 ' + name, true);
      refresh();
    });
  }

  $('upload-form').addEventListener('submit', function (event) {
    event.preventDefault();
    var files = $('file-input').files;
    if (!files.length) return setStatus(page.chooseFirst, true);
    var form = new FormData();
    for (var i = 0; i < files.length; i++) form.append('file', files[i], files[i].name);
    $('progress').hidden = false;
    $('progress-bar').style.width = '0';
    $('upload-button').disabled = true;
    request('POST', '/files', form, function (status, text) {
      $('progress').hidden = true;
      $('upload-button').disabled = false;
      $('file-input').value = '';
      if (status === 200) setStatus('上传完成', false);
      else if (status === 403) return askForCode(true);
      else if (status === 429) return refused(text);
      else if (status === 400 && /UTF-8/.test(text)) setStatus('文件名不是 UTF-8 编码，没有上传', true);
      else if (status === 409) setStatus(page.refused + text.replace(/^refused:\n/, '').split('\n').join('，'), true);
      else if (status === 413) setStatus('文件太大了', true);
      else setStatus('上传失败，请重试', true);
      refresh();
    }, function (e) {
      if (e.lengthComputable) $('progress-bar').style.width = Math.round(100 * e.loaded / e.total) + '%';
    });
  });

  $('code-form').addEventListener('submit', function (event) {
    event.preventDefault();
    code = $('code-input').value.trim();
    refresh();
  });

  if (code) refresh();
  else askForCode(false);
})();
