export {
  SessionNotesPanel,
  openMarkdownInNewTab,
  NOTE_URL_REVOKE_MS,
  type SessionNotesPanelProps,
} from './SessionNotesPanel';
