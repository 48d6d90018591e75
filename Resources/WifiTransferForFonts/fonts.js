// The font upload page: lists the fonts uploaded to the phone, uploads, downloads and deletes them.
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

  function showList(fonts) {
    var list = $('font-list');
    list.textContent = '';
    fonts.forEach(function (font) {
      var row = document.createElement('tr');
      row.className = 'font';
      var name = document.createElement('td');
      name.className = 'name';
      name.textContent = font.name;
      var size = document.createElement('td');
      size.className = 'size';
      size.textContent = font.size;
      var actions = document.createElement('td');
      actions.className = 'actions';
      var download = document.createElement('a');
      download.className = 'download';
      download.textContent = '下载';
      download.href = withCode('/files/' + encodeURIComponent(font.name));
      download.setAttribute('download', font.name);
      var remove = document.createElement('button');
      remove.className = 'delete';
      remove.type = 'button';
      remove.textContent = '删除';
      remove.addEventListener('click', function () { deleteFont(font.name); });
      actions.appendChild(download);
      actions.appendChild(remove);
      row.appendChild(name);
      row.appendChild(size);
      row.appendChild(actions);
      list.appendChild(row);
    });
    $('empty').hidden = fonts.length > 0;
  }

  function refresh() {
    request('GET', '/files?t=' + Date.now(), null, function (status, text) {
      if (status === 403) return askForCode(true);
      if (status !== 200) return setStatus('无法读取字体列表，请确认手机停留在字体管理页面', true);
      $('code-box').hidden = true;
      $('main').hidden = false;
      var fonts = [];
      try { fonts = JSON.parse(text); } catch (e) { fonts = []; }
      showList(fonts);
    });
  }

  function deleteFont(name) {
    if (!window.confirm('删除字体 ' + name + '？')) return;
    request('POST', '/files/' + encodeURIComponent(name), null, function (status) {
      if (status === 200) setStatus('已删除 ' + name, false);
      else if (status === 403) return askForCode(true);
      else if (status === 409) setStatus(name + ' 正在使用，无法删除', true);
      else setStatus('没能删除 ' + name, true);
      refresh();
    });
  }

  $('upload-form').addEventListener('submit', function (event) {
    event.preventDefault();
    var files = $('file-input').files;
    if (!files.length) return setStatus('请先选择字体文件', true);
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
      else if (status === 409) setStatus('这些文件没有收下（不是 TTF、OTF、TTC 字体，同名的文件已经在手机上，或字体已经有了）：' + text.replace(/^refused:\n/, '').split('\n').join('，'), true);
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
