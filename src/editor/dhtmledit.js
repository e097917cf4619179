// The editing world's half of the WYSIWYG pane. It runs beside the message's
// document, never inside it: nothing here is written into the document, so the
// HTML read back holds only what the user wrote. The control calls
// quill.call(name, args) and gets back the function's result with the
// document's state, or quill.read(name, args) for the result alone; every
// selection change and input also sends the state to the control, so it can
// answer status questions at once.
'use strict';

var quill = (function () {
    let bridge = null;
    let sequence = 0;
    let editable = false;
    // The user has worked in the document (a key, a click) since it was
    // written: its caret is the user's from then on.
    let worked = false;

    const controlTags = new Set(['IMG', 'TABLE', 'HR', 'INPUT', 'BUTTON', 'SELECT', 'TEXTAREA', 'OBJECT', 'EMBED',
                                 'IFRAME']);
    const blockTags = new Set(['P', 'DIV', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'PRE', 'LI', 'TD', 'TH', 'BLOCKQUOTE',
                               'ADDRESS', 'CENTER', 'DD', 'DT', 'BODY']);
    // Dashed outlines for tables drawn without borders, shown in the editing
    // look only; an adopted sheet is not part of the document's markup.
    const editingLook = new CSSStyleSheet();
    editingLook.replaceSync('table:not([border]) td, table[border="0"] td, table:not([border]) th, ' +
                            'table[border="0"] th { outline: 1px dotted #b0b0b0; }');

    // A picture's reference names its file as written, as the sender reads
    // it; the page would read a "#" or "?" in it as the start of a fragment
    // or a query and find no picture there. Such pictures are drawn from
    // their files by a sheet of the editing world.
    const picturesByName = new CSSStyleSheet();
    let picturesRules = '';
    // The pictures the sender takes from the HTML: the tag, the attribute
    // naming the file, and what draws it.
    const pictures = [['img', 'src', 'content'], ['table', 'background', 'background-image']];

    function isWebAddress(reference) {
        return /^[a-z][a-z0-9+.-]+:/i.test(reference) || reference.startsWith('//');
    }

    function showPicturesByName() {
        const rules = [];
        for (const [tag, attribute, property] of pictures) {
            const named = tag + '[' + attribute + '*="#"], ' + tag + '[' + attribute + '*="?"]';
            for (const picture of document.querySelectorAll(named)) {
                const written = picture.getAttribute(attribute);
                if (isWebAddress(written))
                    continue;
                const file = new URL(written.replace(/#/g, '%23').replace(/\?/g, '%3F'), document.baseURI);
                rules.push(tag + '[' + attribute + '="' + CSS.escape(written) + '"] { ' + property + ': url("' +
                           file.href + '"); }');
            }
        }
        const text = unique(rules).join('\n');
        if (text !== picturesRules)
            picturesByName.replaceSync(picturesRules = text);
    }

    // The undo history. The page's own history holds only what its editing
    // commands did: a change made to the document otherwise (a table's new
    // row, a list, a link's new address) would be skipped by it, and undoing
    // past that change would work on a document it does not know. This one
    // records every change to the document, whoever makes it, in steps the
    // user takes back and forth: one command, or one run of typing.
    const history = (function () {
        const typing = new Set(['insertText', 'insertCompositionText', 'insertReplacementText', 'insertParagraph',
                                'insertLineBreak', 'deleteContentBackward', 'deleteContentForward',
                                'deleteWordBackward', 'deleteWordForward']);
        let done = [];
        let undone = [];
        let open = null; // the step changes go into
        let next = null; // the kind of the step the next changes start, and the selection before them
        let commands = 0; // commands in progress
        const observer = new MutationObserver(records => add(records));

        function selectionNow() {
            const s = document.getSelection();
            return s && s.anchorNode ? [s.anchorNode, s.anchorOffset, s.focusNode, s.focusOffset] : null;
        }

        function select(kept) {
            if (kept && document.contains(kept[0]) && document.contains(kept[2]))
                document.getSelection().setBaseAndExtent(...kept);
        }

        function changeOf(r) {
            return {type: r.type, target: r.target, added: Array.from(r.addedNodes),
                    removed: Array.from(r.removedNodes), previous: r.previousSibling, next: r.nextSibling,
                    name: r.attributeName, value: r.oldValue};
        }

        function add(records) {
            if (!records.length)
                return;
            if (!open) {
                open = {kind: next ? next.kind : '', before: next ? next.before : null, after: null, changes: []};
                done.push(open);
                undone = [];
            }
            for (const record of records)
                open.changes.push(changeOf(record));
        }

        function flush() {
            add(observer.takeRecords());
        }

        function close() {
            flush();
            open = null;
            next = null;
        }

        // A change about to be made: it starts a step of its own, unless it
        // types on where the typing before it left the caret.
        function begin(kind) {
            flush();
            const before = selectionNow();
            const left = open && open.after;
            const typesOn = open && typing.has(kind) && typing.has(open.kind) && left && before &&
                            before.every((v, i) => v === left[i]);
            if (!typesOn)
                open = null;
            next = {kind: kind, before: before};
        }

        function end() {
            flush();
            if (open)
                open.after = selectionNow();
            if (!open || !typing.has(open.kind))
                close();
        }

        // Takes one change back, or makes it again: the nodes it added come
        // out and those it removed go back where they were (or the other way
        // round); a text or an attribute takes the value it had.
        function swap(change, back) {
            const t = change.target;
            if (change.type === 'childList') {
                const out = back ? change.added : change.removed;
                const into = back ? change.removed : change.added;
                out.forEach(n => n.parentNode === t && t.removeChild(n));
                const before = change.next && change.next.parentNode === t ? change.next
                             : change.previous && change.previous.parentNode === t ? change.previous.nextSibling
                                                                                     : null;
                into.forEach(n => t.insertBefore(n, before));
            } else if (change.type === 'attributes') {
                const now = t.getAttribute(change.name);
                if (change.value === null)
                    t.removeAttribute(change.name);
                else
                    t.setAttribute(change.name, change.value);
                change.value = now;
            } else {
                const now = t.data;
                t.data = change.value;
                change.value = now;
            }
        }

        function move(from, to, back) {
            close();
            const step = from.pop();
            if (!step)
                return false;
            const changes = back ? step.changes.slice().reverse() : step.changes;
            changes.forEach(change => swap(change, back));
            observer.takeRecords(); // taking a step is no step itself
            to.push(step);
            select(back ? step.before : step.after);
            showPicturesByName(); // the step may bring pictures back
            return true;
        }

        return {
            // A new document: nothing to undo.
            start() {
                observer.disconnect();
                observer.observe(document, {subtree: true, childList: true, attributes: true,
                                            attributeOldValue: true, characterData: true,
                                            characterDataOldValue: true});
                done = [];
                undone = [];
                open = null;
                next = null;
            },
            // The page's own editing (a key, a cut, a drop) is about to change the document.
            beforeInput(kind) {
                if (!commands)
                    begin(kind);
            },
            // It has changed it.
            input() {
                if (!commands)
                    end();
            },
            // One command of the control, whatever it changes, is one step.
            command(work) {
                if (commands++ === 0)
                    begin('command');
                try {
                    return work();
                } finally {
                    if (--commands === 0)
                        end();
                }
            },
            undo: () => move(done, undone, true),
            redo: () => move(undone, done, false),
            canUndo: () => done.length > 0,
            canRedo: () => undone.length > 0,
        };
    })();

    function selectionRange() {
        const selection = document.getSelection();
        return selection && selection.rangeCount ? selection.getRangeAt(0) : null;
    }

    function elementOf(node) {
        return node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
    }

    // The element a range selects as a whole, as a click on a picture selects it.
    function selectedControl(range) {
        if (!range || range.collapsed || range.startContainer !== range.endContainer ||
            range.endOffset - range.startOffset !== 1)
            return null;
        const node = range.startContainer.childNodes[range.startOffset];
        return node && controlTags.has(node.nodeName) ? node : null;
    }

    // The node a boundary point stands before, in document order; null at
    // the very end. (Walked from here rather than tested node by node, which
    // is slow among thousands of sibling paragraphs.)
    function nodeAfter(container, offset) {
        if (container.nodeType === Node.TEXT_NODE)
            return container;
        if (offset < container.childNodes.length)
            return container.childNodes[offset];
        for (let node = container; node; node = node.parentNode) {
            if (node.nextSibling)
                return node.nextSibling;
        }
        return null;
    }

    // The text nodes that hold selected characters other than blanks.
    function selectedTextNodes(range) {
        const nodes = [];
        const start = nodeAfter(range.startContainer, range.startOffset);
        const end = range.endContainer.nodeType === Node.TEXT_NODE ? null
                                                                   : nodeAfter(range.endContainer, range.endOffset);
        if (!start || start === end)
            return nodes;
        const walker = document.createTreeWalker(range.commonAncestorContainer, NodeFilter.SHOW_TEXT);
        walker.currentNode = start;
        for (let node = start.nodeType === Node.TEXT_NODE ? start : walker.nextNode(); node; node = walker.nextNode()) {
            if (end && (node === end || end.contains(node)))
                break;
            const from = node === range.startContainer ? range.startOffset : 0;
            const to = node === range.endContainer ? range.endOffset : node.data.length;
            if (/\S/.test(node.data.slice(from, to)))
                nodes.push(node);
            if (node === range.endContainer)
                break;
        }
        return nodes;
    }

    // The element the range's start types into. A point between nodes (where
    // a new document or a script puts the caret) stands where the page draws
    // it: at the first text, line break or picture after it.
    function caretElement(range) {
        const container = range.startContainer;
        const start = nodeAfter(container, range.startOffset);
        if (container.nodeType !== Node.ELEMENT_NODE || !start || !document.body.contains(start))
            return elementOf(container);
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
        walker.currentNode = start;
        for (let node = start; node; node = walker.nextNode()) {
            if (node.nodeType === Node.TEXT_NODE
                    ? /\S/.test(node.data)
                    : !node.firstChild && (node.nodeName === 'BR' || controlTags.has(node.nodeName)))
                return node.parentElement;
        }
        return elementOf(container);
    }

    // The elements whose look the selection shows, each once: the parents of
    // its text, or the caret's element.
    function selectedElements(range) {
        const elements = range.collapsed ? [] : unique(selectedTextNodes(range).map(elementOf));
        if (!elements.length)
            elements.push(caretElement(range));
        return elements.filter(e => e);
    }

    function blockOf(element) {
        for (let e = element; e; e = e.parentElement) {
            if (blockTags.has(e.nodeName))
                return e;
        }
        return document.body;
    }

    function unique(list) {
        return Array.from(new Set(list));
    }

    // How each element draws its text. Lines through or under text come from
    // any element around it, so they are collected once per element.
    function looksOf(elements) {
        const lines = new Map();
        const linesOf = e => {
            if (!e || e === document.documentElement)
                return '';
            if (!lines.has(e))
                lines.set(e, getComputedStyle(e).textDecorationLine + ' ' + linesOf(e.parentElement));
            return lines.get(e);
        };
        return elements.map(e => {
            const style = getComputedStyle(e);
            return {bold: parseInt(style.fontWeight, 10) >= 600, italic: style.fontStyle !== 'normal',
                    underline: linesOf(e).includes('underline'), strikeThrough: linesOf(e).includes('line-through'),
                    size: parseFloat(style.fontSize)};
        });
    }

    // 0 when no selected text has the format, 1 when all of it has, 2 when
    // some. At a caret, the format typing would take.
    function triState(range, looks, name) {
        if (range.collapsed)
            return document.queryCommandState(name) ? 1 : 0;
        const count = looks.filter(look => look[name]).length;
        return count === 0 ? 0 : count === looks.length ? 1 : 2;
    }

    function alignmentOf(block) {
        const align = getComputedStyle(block).textAlign;
        if (align.includes('center'))
            return 'center';
        if (align.includes('right') || align === 'end')
            return 'right';
        return align === 'justify' ? 'justify' : 'left';
    }

    function listOf(block) {
        const item = block.closest('li');
        return item && item.parentElement ? item.parentElement.nodeName : '';
    }

    function formatTagOf(block) {
        return listOf(block) || block.nodeName;
    }

    // The cells of the caret's table from the selection's first to its last.
    function cellsOf(range) {
        const cellAt = node => {
            const element = elementOf(node);
            return element ? element.closest('td,th') : null;
        };
        const first = cellAt(range.startContainer);
        if (!first)
            return [];
        const table = first.closest('table');
        const cells = Array.from(table.querySelectorAll('td,th')).filter(c => c.closest('table') === table);
        const last = cellAt(range.endContainer);
        const from = cells.indexOf(first);
        const to = last && last.closest('table') === table ? cells.indexOf(last) : from;
        return cells.slice(Math.min(from, to), Math.max(from, to) + 1);
    }

    // The state of a document with nothing selected, known without laying
    // the document out.
    function emptyState() {
        return {sequence: ++sequence, editable: editable, type: 'None', text: '', bold: 0, italic: 0, underline: 0,
                aligns: [], lists: [], blocks: [], indented: false, sizes: [], cells: 0, canUndo: false,
                canRedo: false, href: ''};
    }

    function state() {
        const facts = emptyState();
        const range = selectionRange();
        if (!document.body || !range || !document.body.contains(range.commonAncestorContainer))
            return facts;
        const control = selectedControl(range);
        facts.type = control ? 'Control' : range.collapsed ? 'None' : 'Text';
        facts.text = control ? '' : String(document.getSelection());
        const elements = selectedElements(range);
        const looks = looksOf(elements);
        facts.bold = triState(range, looks, 'bold');
        facts.italic = triState(range, looks, 'italic');
        facts.underline = triState(range, looks, 'underline');
        const blocks = unique(elements.map(blockOf));
        facts.aligns = blocks.map(alignmentOf);
        facts.lists = blocks.map(listOf);
        facts.blocks = blocks.map(formatTagOf);
        facts.indented = blocks.some(b => b.closest('blockquote,li') !== null);
        facts.sizes = unique(looks.map(look => look.size));
        facts.cells = cellsOf(range).length;
        facts.canUndo = history.canUndo();
        facts.canRedo = history.canRedo();
        const links = touchedLinks(range);
        facts.href = links.length ? links[0].getAttribute('href') : '';
        return facts;
    }

    function push() {
        if (bridge)
            bridge.stateChanged(state());
    }

    // Whether the document shows nothing: no text, no picture.
    function blank() {
        return !document.body || (document.body.textContent.trim() === '' && !document.querySelector('img'));
    }

    // The document goes to the control whenever it changes (a key, a command,
    // a new document), so the control holds what the user sees without
    // asking the page: a session's end may take the display away before the
    // control could ask, and the program with it.
    function tellDocument() {
        if (bridge)
            bridge.documentChanged(html(), blank());
    }

    const documentChanges = new MutationObserver(tellDocument);

    // A click on a picture selects the picture, as an editing control does.
    function selectClickedPicture(event) {
        if (editable && event.target.nodeName === 'IMG') {
            const range = document.createRange();
            range.selectNode(event.target);
            document.getSelection().removeAllRanges();
            document.getSelection().addRange(range);
        }
    }

    // Tab and Shift+Tab in a table go to the next and the previous cell and
    // select what it holds, so typing fills it; beyond the table's last
    // (or before its first) cell the caret stays where it is. Outside a
    // table they move on to the window's next or previous control.
    function tabBetweenCells(event) {
        if (!editable || event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey)
            return;
        const range = selectionRange();
        const cells = range ? cellsOf(range) : [];
        event.preventDefault();
        if (!cells.length) {
            if (bridge)
                bridge.leaveByTab(event.shiftKey);
            return;
        }
        moveToCell(cells, event.shiftKey);
        // The window holds the keys typed after the Tab till it knows.
        if (bridge)
            bridge.tabWithin();
    }

    function moveToCell(cells, back) {
        const table = cells[0].closest('table');
        const all = Array.from(table.querySelectorAll('td,th')).filter(c => c.closest('table') === table);
        const target = back ? all[all.indexOf(cells[0]) - 1] : all[all.indexOf(cells[cells.length - 1]) + 1];
        if (!target)
            return;
        const contents = document.createRange();
        contents.selectNodeContents(target);
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(contents);
    }

    // What cannot stand in a document's body.
    const headOnly = 'base, link, meta, script, style, title';

    // Pasted HTML goes in as the fragment it holds, without what belongs in
    // a document's head, as one editing step. (The page's own paste of such
    // HTML can replace the whole document.)
    function pasteHtml(html) {
        const pasted = new DOMParser().parseFromString(html, 'text/html');
        pasted.body.querySelectorAll(headOnly).forEach(e => e.remove());
        return pasted.body.hasChildNodes() && exec('insertHTML', pasted.body.innerHTML);
    }

    // The user's paste; text and pictures alone the page pastes itself.
    function pasteFromClipboard(event) {
        const html = editable && event.clipboardData ? event.clipboardData.getData('text/html') : '';
        if (!html)
            return;
        event.preventDefault();
        history.command(() => pasteHtml(html));
    }

    // The user's undo and redo, by their keys or the page's own way, take
    // steps of the control's history.
    function undoOrRedo(back) {
        if (back ? history.undo() : history.redo())
            push();
    }

    function editingInput(event) {
        if (event.inputType !== 'historyUndo' && event.inputType !== 'historyRedo') {
            history.beforeInput(event.inputType);
            return;
        }
        event.preventDefault();
        if (editable)
            undoOrRedo(event.inputType === 'historyUndo');
    }

    // Ctrl+Z takes a step back; Ctrl+Y and Ctrl+Shift+Z take it again.
    function undoKeys(event) {
        const key = event.key.toLowerCase();
        if (!editable || !event.ctrlKey || event.altKey || event.metaKey || (key !== 'z' && key !== 'y'))
            return;
        event.preventDefault();
        undoOrRedo(key === 'z' && !event.shiftKey);
    }

    function userWorks() {
        worked = true;
    }

    // The browse look takes no typing (nor does a form field in it): a key
    // that would type, break a line or delete is refused, and the control
    // tells the user why, instead of the key going nowhere unseen.
    function refuseTypingInBrowse(event) {
        if (editable || event.ctrlKey || event.altKey || event.metaKey || event.isComposing)
            return;
        const typing = Array.from(event.key).length === 1 || ['Enter', 'Backspace', 'Delete'].includes(event.key);
        if (!typing)
            return;
        event.preventDefault();
        if (bridge)
            bridge.typedWhileBrowsing();
    }

    // Listeners go again whenever a new document is written (the same
    // function twice is one listener).
    function listen() {
        document.addEventListener('keydown', userWorks, true);
        document.addEventListener('keydown', refuseTypingInBrowse, true);
        document.addEventListener('mousedown', userWorks, true);
        document.addEventListener('beforeinput', editingInput);
        document.addEventListener('input', history.input);
        document.addEventListener('keydown', undoKeys);
        document.addEventListener('selectionchange', push);
        document.addEventListener('input', push);
        document.addEventListener('input', showPicturesByName);
        document.addEventListener('click', selectClickedPicture);
        document.addEventListener('keydown', tabBetweenCells);
        document.addEventListener('paste', pasteFromClipboard);
        documentChanges.observe(document, {childList: true, subtree: true, characterData: true, attributes: true});
    }

    function setEditable(on) {
        editable = on;
        document.designMode = on ? 'on' : 'off';
        document.adoptedStyleSheets = on ? [editingLook, picturesByName] : [picturesByName];
        return on;
    }

    // A new document, answered as soon as it is read: laying it out, which
    // for a large document takes as long again, waits for the next call.
    function load(html, on) {
        document.open();
        document.write(html);
        document.close();
        history.start();
        worked = false;
        listen();
        setEditable(on);
        showPicturesByName();
        return {result: true, state: emptyState()};
    }

    // The caret at the start of a new document: in its first text, where
    // typing goes in (before the body's first block it would not). The body
    // takes the document's focus with it: a document written while the view
    // was hidden otherwise keeps no focused element, and once shown again it
    // takes the keys without inserting them.
    function caretAtStart() {
        if (!document.body)
            return true;
        document.body.focus();
        const first = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT).nextNode();
        document.getSelection().collapse(first || document.body, 0);
        return true;
    }

    // A written document settles once it is laid out, which may be after the
    // user's first keys: the page takes them first. A caret the user has
    // typed at or moved stays where it is.
    function settle() {
        return worked || caretAtStart();
    }

    // New markup in place of the document's, node by node, so the history
    // records it as one step and can put the old nodes back.
    function replaceDocument(markup) {
        const parsed = new DOMParser().parseFromString(markup, 'text/html');
        for (const node of Array.from(document.childNodes))
            document.removeChild(node);
        for (const node of Array.from(parsed.childNodes))
            document.appendChild(document.importNode(node, true));
        showPicturesByName();
        return caretAtStart();
    }

    function doctypeText(doctype) {
        let text = '<!DOCTYPE ' + doctype.name;
        if (doctype.publicId)
            text += ' PUBLIC "' + doctype.publicId + '"';
        if (doctype.systemId)
            text += (doctype.publicId ? '' : ' SYSTEM') + ' "' + doctype.systemId + '"';
        return text + '>';
    }

    // The whole document as markup: the doctype, comments around the root and the root.
    function html() {
        let text = '';
        for (const node of document.childNodes) {
            if (node.nodeType === Node.DOCUMENT_TYPE_NODE)
                text += doctypeText(node) + '\n';
            else if (node.nodeType === Node.COMMENT_NODE)
                text += '<!--' + node.data + '-->\n';
            else if (node.nodeType === Node.ELEMENT_NODE)
                text += node.outerHTML;
        }
        return text;
    }

    function innerText() {
        return document.body ? document.body.innerText : '';
    }

    function exec(command, value) {
        return document.execCommand(command, false, value);
    }

    // Sets a flag over the whole selection: a mixed selection first takes it throughout.
    function setFlag(name, on) {
        const range = selectionRange();
        const now = range ? triState(range, looksOf(selectedElements(range)), name) : 0;
        if (on && now !== 1)
            exec(name);
        if (!on && now !== 0) {
            if (now === 2)
                exec(name);
            exec(name);
        }
    }

    // The body's contents: the page's own select-all takes the whole
    // document in design mode, which the block commands do not work on.
    function selectAll() {
        const range = document.createRange();
        range.selectNodeContents(document.body);
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
        return true;
    }

    function collapse() {
        const selection = document.getSelection();
        if (selection.rangeCount)
            selection.collapseToStart();
    }

    function caretInto(element) {
        const range = document.createRange();
        range.selectNodeContents(element);
        range.collapse(true);
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
    }

    // Inserts the table's markup and puts the caret into its first cell.
    function insertTable(markup) {
        const before = new Set(document.querySelectorAll('table'));
        exec('insertHTML', markup);
        const table = Array.from(document.querySelectorAll('table')).find(t => !before.has(t));
        if (table && table.rows.length && table.rows[0].cells.length)
            caretInto(table.rows[0].cells[0]);
        return !!table;
    }

    function emptyLike(cell) {
        const copy = cell.cloneNode(false);
        copy.removeAttribute('id');
        copy.removeAttribute('colspan');
        copy.removeAttribute('rowspan');
        copy.appendChild(document.createElement('br'));
        return copy;
    }

    // The rows and columns the selection covers in the caret's table.
    function tableSelection() {
        const range = selectionRange();
        const cells = range ? cellsOf(range) : [];
        if (!cells.length)
            return null;
        const rows = cells.map(c => c.parentElement.rowIndex);
        const columns = cells.map(c => c.cellIndex);
        return {table: cells[0].closest('table'), cells: cells, firstRow: Math.min(...rows),
                lastRow: Math.max(...rows), firstColumn: Math.min(...columns), lastColumn: Math.max(...columns)};
    }

    function removeIfEmpty(table) {
        if (!table.querySelector('td,th'))
            table.remove();
    }

    const tableEdits = {
        insertRow(s) {
            const row = s.table.rows[s.lastRow];
            const copy = row.cloneNode(false);
            for (const cell of row.cells)
                copy.appendChild(emptyLike(cell));
            row.after(copy);
        },
        insertColumn(s) {
            for (const row of s.table.rows) {
                const cell = row.cells[Math.min(s.lastColumn, row.cells.length - 1)];
                if (cell)
                    cell.after(emptyLike(cell));
            }
        },
        deleteRows(s) {
            const rows = Array.from(s.table.rows).slice(s.firstRow, s.lastRow + 1);
            rows.forEach(r => r.remove());
            removeIfEmpty(s.table);
        },
        deleteColumns(s) {
            for (const row of Array.from(s.table.rows)) {
                Array.from(row.cells).slice(s.firstColumn, s.lastColumn + 1).forEach(c => c.remove());
                if (!row.cells.length)
                    row.remove();
            }
            removeIfEmpty(s.table);
        },
        // The covered block of cells becomes its first cell, holding their contents.
        mergeCells(s) {
            const first = s.table.rows[s.firstRow].cells[s.firstColumn];
            let span = 0;
            for (let r = s.firstRow; r <= s.lastRow; ++r) {
                const cells = Array.from(s.table.rows[r].cells).slice(s.firstColumn, s.lastColumn + 1);
                if (r === s.firstRow)
                    span = cells.reduce((sum, c) => sum + c.colSpan, 0);
                for (const cell of cells) {
                    if (cell === first)
                        continue;
                    first.append(' ', ...cell.childNodes);
                    cell.remove();
                }
            }
            first.colSpan = span;
            if (s.lastRow > s.firstRow)
                first.rowSpan = s.lastRow - s.firstRow + 1;
        },
    };

    function editTable(name) {
        const s = tableSelection();
        if (!s)
            return false;
        const anchor = s.cells[0];
        tableEdits[name](s);
        if (document.body.contains(anchor))
            caretInto(anchor);
        else
            collapse();
        return true;
    }

    // Block formats and lists are changed here rather than by the page's
    // commands, which merge the paragraphs of a selection into one block and
    // put lists inside paragraphs.
    const retaggable = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'PRE', 'ADDRESS']);

    function isInlineNode(node) {
        return node.nodeType !== Node.ELEMENT_NODE || (!blockTags.has(node.nodeName) &&
                                                        !['OL', 'UL', 'TABLE', 'HR', 'BR'].includes(node.nodeName));
    }

    function isContainer(element) {
        return blockTags.has(element.nodeName) && !retaggable.has(element.nodeName) && element.nodeName !== 'LI';
    }

    // The node a boundary point in an element stands at: the node after it,
    // or the line it ends; where the element holds no line there (an empty
    // document, the empty end of a cell), an empty one is made for it.
    function nodeAt(container, offset) {
        if (container.nodeType !== Node.ELEMENT_NODE)
            return container;
        const next = container.childNodes[offset];
        if (next && (isInlineNode(next) || next.nodeName === 'BR'))
            return next;
        // A paragraph is its own line even when empty; other blocks hold lines.
        if (next && (next.firstChild || isContainer(next)))
            return nodeAt(next, 0);
        if (next)
            return next;
        const previous = container.childNodes[offset - 1];
        if (previous && isInlineNode(previous))
            return previous;
        const line = document.createElement('br');
        container.appendChild(line);
        return line;
    }

    // The paragraphs the selection touches, in document order: a block of
    // its own, or the first node of a line of inline content inside a
    // container (a cell, the body, a division).
    function selectedParagraphs() {
        const range = selectionRange();
        if (!range || !document.body || !document.body.contains(range.commonAncestorContainer))
            return [];
        const nodes = range.collapsed ? [] : selectedTextNodes(range);
        if (!nodes.length)
            nodes.push(nodeAt(range.startContainer, range.startOffset));
        return unique(nodes.map(node => {
            const block = blockOf(elementOf(node));
            if (retaggable.has(block.nodeName) || block.nodeName === 'LI')
                return block;
            let start = node;
            while (start.parentNode !== block)
                start = start.parentNode;
            while (start.previousSibling && isInlineNode(start.previousSibling))
                start = start.previousSibling;
            return start;
        }));
    }

    // A line of inline content, from its first node, wrapped into a new
    // element, which now ends the line in place of its line break.
    function wrapLine(first, tag) {
        const element = document.createElement(tag);
        first.before(element);
        for (let node = element.nextSibling; node && (node === first || isInlineNode(node));) {
            const next = node.nextSibling;
            element.appendChild(node);
            node = next;
        }
        if (element.nextSibling && element.nextSibling.nodeName === 'BR')
            element.nextSibling.remove();
        return element;
    }

    // The paragraph under a new tag, keeping a block's attributes and content.
    function retag(block, tag) {
        if (retaggable.has(block.nodeName) || block.nodeName === 'LI') {
            const element = document.createElement(tag);
            for (const attribute of block.attributes)
                element.setAttribute(attribute.name, attribute.value);
            element.append(...block.childNodes);
            block.replaceWith(element);
            return element;
        }
        return wrapLine(block, tag);
    }

    // Takes a list item out of its list as a paragraph, splitting the list
    // around it.
    function unlistItem(item) {
        const list = item.parentElement;
        const after = Array.from(list.children).slice(Array.from(list.children).indexOf(item) + 1);
        const paragraph = document.createElement('p');
        paragraph.append(...item.childNodes);
        list.after(paragraph);
        if (after.length) {
            const rest = list.cloneNode(false);
            rest.append(...after);
            paragraph.after(rest);
        }
        item.remove();
        if (!list.children.length)
            list.remove();
        return paragraph;
    }

    function plainParagraph(paragraph) {
        return paragraph.nodeName === 'LI' ? unlistItem(paragraph) : paragraph;
    }

    function selectBlocks(blocks) {
        if (!blocks.length)
            return;
        const range = document.createRange();
        range.setStart(blocks[0], 0);
        range.setEnd(blocks[blocks.length - 1], blocks[blocks.length - 1].childNodes.length);
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
    }

    // A boundary point that survives its nodes being moved to a new parent:
    // a place in a text, or before or after a node, or in an empty element.
    function keptPoint(container, offset) {
        if (container.nodeType !== Node.ELEMENT_NODE)
            return {node: container, offset: offset};
        const next = container.childNodes[offset];
        if (next)
            return {before: next};
        return offset > 0 ? {after: container.childNodes[offset - 1]} : {empty: container};
    }

    function placeOf(point) {
        if (point.node)
            return [point.node, point.offset];
        const sibling = point.before || point.after;
        if (!sibling)
            return [point.empty, 0];
        const index = Array.from(sibling.parentNode.childNodes).indexOf(sibling);
        return [sibling.parentNode, point.after ? index + 1 : index];
    }

    function keptSelection() {
        const range = selectionRange();
        if (!range)
            return null;
        return {collapsed: range.collapsed, points: [keptPoint(range.startContainer, range.startOffset),
                                                     keptPoint(range.endContainer, range.endOffset)]};
    }

    // Puts the selection back as it was after the blocks were changed; where
    // its nodes left the document, a caret goes to the start of the first
    // block and a selection covers the blocks.
    function restoreSelection(kept, blocks) {
        const inDocument = p => document.body.contains(p.node || p.before || p.after || p.empty);
        if (kept && kept.points.every(inDocument)) {
            const [start, end] = kept.points.map(placeOf);
            document.getSelection().setBaseAndExtent(start[0], start[1], end[0], end[1]);
        } else if (blocks.length && (!kept || kept.collapsed)) {
            caretInto(blocks[0]);
        } else {
            selectBlocks(blocks);
        }
    }

    function formatBlock(tag) {
        const paragraphs = selectedParagraphs();
        const kept = keptSelection();
        restoreSelection(kept, paragraphs.map(plainParagraph).map(paragraph => retag(paragraph, tag)));
        return true;
    }

    // Every selected paragraph in one list of the type, or, when all of them
    // are in such a list already, out of it. The selection stays where it was.
    function toggleList(tag) {
        const paragraphs = selectedParagraphs();
        const kept = keptSelection();
        const listed =
            paragraphs.length > 0 && paragraphs.every(p => p.nodeName === 'LI' && p.parentElement.nodeName === tag);
        const plain = paragraphs.map(plainParagraph);
        if (listed) {
            restoreSelection(kept, plain);
            return true;
        }
        const items = [];
        let list = null;
        for (const paragraph of plain) {
            const item = retag(paragraph, 'li');
            if (!list || list.parentNode !== item.parentNode || list.nextSibling !== item) {
                list = document.createElement(tag);
                item.before(list);
            }
            list.appendChild(item);
            items.push(item);
        }
        restoreSelection(kept, items);
        return true;
    }

    // The link the whole selection lies in, or the caret stands in.
    function linkAround(range) {
        const element = elementOf(range.commonAncestorContainer);
        return element ? element.closest('a[href]') : null;
    }

    // The links the selection or the caret lies in or reaches into, in
    // document order.
    function touchedLinks(range) {
        const around = linkAround(range);
        if (around)
            return [around];
        const ends = [range.startContainer, range.endContainer].map(n => elementOf(n).closest('a[href]'));
        const inside = Array.from(elementOf(range.commonAncestorContainer).querySelectorAll('a[href]'))
                           .filter(a => range.intersectsNode(a));
        return unique([ends[0], ...inside, ends[1]].filter(a => a));
    }

    // A link to the address: the link the selection or the caret lies in
    // takes the new address and keeps its text and its other attributes (the
    // page's own command would split it around the selection). A selection
    // reaching into links becomes one link with them, which keeps the first
    // one's other attributes; on a caret elsewhere the address comes in as
    // the new link's text; a selection becomes the link's text.
    function link(url) {
        const range = selectionRange();
        if (!range)
            return false;
        const around = linkAround(range);
        if (around) {
            around.setAttribute('href', url);
            return true;
        }
        const links = touchedLinks(range);
        if (links.length)
            return joinLinks(range, links, url);
        if (!range.collapsed)
            return exec('createLink', url);
        const anchor = document.createElement('a');
        anchor.setAttribute('href', url);
        anchor.textContent = url;
        return exec('insertHTML', anchor.outerHTML);
    }

    function joinLinks(range, links, url) {
        const whole = range.cloneRange();
        if (whole.comparePoint(links[0], 0) < 0)
            whole.setStartBefore(links[0]);
        const last = links[links.length - 1];
        if (whole.comparePoint(last, last.childNodes.length) > 0)
            whole.setEndAfter(last);
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(whole);
        const kept = Array.from(links[0].attributes).filter(a => a.name !== 'href');
        if (!exec('createLink', url))
            return false;
        const joined = touchedLinks(selectionRange())[0];
        if (joined)
            kept.forEach(a => joined.setAttribute(a.name, a.value));
        return true;
    }

    function find(text) {
        return window.find(text, false, false, true);
    }

    // The font at the selection's start, for the font dialog.
    function font() {
        const range = selectionRange();
        const element = (range && caretElement(range)) || document.body;
        const look = looksOf([element])[0];
        return {family: getComputedStyle(element).fontFamily, size: look.size, bold: look.bold, italic: look.italic,
                underline: look.underline, strikeOut: look.strikeThrough};
    }

    // The font dialog's choice, over the whole selection.
    function applyFont(chosen) {
        exec('fontName', chosen.family);
        exec('fontSize', String(chosen.size));
        for (const name of ['bold', 'italic', 'underline', 'strikeThrough'])
            setFlag(name, chosen[name]);
        return true;
    }

    // Calls that change the document or the selection; the state goes with their answer.
    const calls = {settle, exec, setEditable, selectAll, collapse, formatBlock, toggleList, insertTable, editTable,
                   link, find, applyFont, pasteHtml, replaceDocument, undo: history.undo, redo: history.redo};
    // Calls that only read.
    const reads = {html, innerText, font};

    // Runs a function and answers its result with the document's state after it.
    function evaluate(work) {
        const result = work();
        return {result: result === undefined ? null : result, state: state()};
    }

    return {
        load,
        evaluate,
        call(name, args) {
            return evaluate(() => history.command(() => calls[name](...args)));
        },
        read(name, args) {
            return {result: reads[name](...args)};
        },
        connect(channelBridge) {
            bridge = channelBridge;
            push();
            tellDocument();
        },
    };
})();

new QWebChannel(qt.webChannelTransport, channel => quill.connect(channel.objects.bridge));
