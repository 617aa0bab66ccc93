export { SessionNotesPanel, type SessionNotesPanelProps } from './SessionNotesPanel';
export { openMarkdownInNewTab, NOTE_URL_REVOKE_MS } from './SessionNotesBody';
