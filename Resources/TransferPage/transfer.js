// The transfer page: lists the books on the phone, uploads, downloads and deletes them.
// Every "/files" request carries the access code the phone shows (the address carries it
// as "?k=CODE"; without it the page asks for it).
(function () {
  'use strict';

  var code = new URLSearchParams(window.location.search).get('k') || '';
  var $ = function (id) { return document.getElementById(id); };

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

  function askForCode(wrong) {
    $('main').hidden = true;
    $('code-box').hidden = false;
    setStatus(wrong ? '访问码不对，请再输入一次' : '', wrong);
    $('code-input').focus();
  }

  function showList(books) {
    var list = $('book-list');
    list.textContent = '';
    books.forEach(function (book) {
      var row = document.createElement('tr');
      row.className = 'book';
      var name = document.createElement('td');
      name.className = 'name';
      name.textContent = book.name;
      var size = document.createElement('td');
      size.className = 'size';
      size.textContent = book.size;
      var actions = document.createElement('td');
      actions.className = 'actions';
      var download = document.createElement('a');
      download.className = 'download';
      download.textContent = '下载';
      download.href = withCode('/files/' + encodeURIComponent(book.name));
      download.setAttribute('download', book.name);
      var remove = document.createElement('button');
      remove.className = 'delete';
      remove.type = 'button';
      remove.textContent = '删除';
      remove.addEventListener('click', function () { deleteBook(book.name); });
      actions.appendChild(download);
      actions.appendChild(remove);
      row.appendChild(name);
      row.appendChild(size);
      row.appendChild(actions);
      list.appendChild(row);
    });
    $('empty').hidden = books.length > 0;
  }

  function refresh() {
    request('GET', '/files?t=' + Date.now(), null, function (status, text) {
      if (status === 403) return askForCode(true);
      if (status !== 200) return setStatus('无法读取书的列表，请确认手机停留在传书页面', true);
      $('code-box').hidden = true;
      $('main').hidden = false;
      var books = [];
      try { books = JSON.parse(text); } catch (e) { books = []; }
      showList(books);
    });
  }

  function deleteBook(name) {
    if (!window.confirm('删除《' + name + '》？')) return;
    request('POST', '/files/' + encodeURIComponent(name), null, function (status) {
      if (status === 200) setStatus('已删除 ' + name, false);
      else if (status === 403) return askForCode(true);
      else setStatus('没能删除 ' + name, true);
      refresh();
    });
  }

  $('upload-form').addEventListener('submit', function (event) {
    event.preventDefault();
    var files = $('file-input').files;
    if (!files.length) return setStatus('请先选择书', true);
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
      else if (status === 409) setStatus('这些书没有传上去（同名的书已经在手机上，或写入失败）：' + text.replace(/^refused:\n/, '').split('\n').join('，'), true);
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
