import { useCallback, useEffect, useRef, useState } from 'react';
import { activeProvider } from '../api';
import type { Client, FileSettings, WebSearchConfig } from '../api';
import { Icon } from '../kit';
import { OverlaySettings } from '../OverlaySettings';
import { UpdatesCard } from '../UpdatesCard';
import type { UseUpdaterResult } from '../useUpdater';
import { ConnectorsPanel } from './ConnectorsPanel';
import { ModelsPanel } from './ModelsPanel';
import { Panel } from './Panel';
import { ProvidersPanel } from './ProvidersPanel';
import { SAPPanel } from './SAPPanel';
import { withSAPDefaults } from './sapRules';
import { SETTINGS_SECTIONS, type SettingsSection, settingsDirty } from './sections';
import { AppearanceSection, ChatSection, DeveloperSection } from './SmallSections';
import { useSAPConnections } from './useSAPConnections';
import { WebSearchSettings } from './WebSearchSettings';
import './settings.css';

export interface SettingsViewProps {
  client: Client;
  updater?: UseUpdaterResult | null;
  onSaved: (doc: FileSettings) => void;
  onConnected?: () => void;
  section?: SettingsSection;
  setSection?: (section: SettingsSection) => void;
}

const EMPTY_WEB_SEARCH: WebSearchConfig = { providers: [] };

function errorMessage(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export function SettingsView({
  client,
  updater,
  onSaved,
  onConnected,
  section,
  setSection,
}: SettingsViewProps) {
  const [working, setWorkingState] = useState<FileSettings | undefined>(undefined);
  const workingRef = useRef<FileSettings | undefined>(undefined);
  // The last document the bridge confirmed: the baseline of the Save bar and of Discard.
  const confirmedRef = useRef<FileSettings | undefined>(undefined);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const [savedMsg, setSavedMsg] = useState('');
  const [ownSection, setOwnSection] = useState<SettingsSection>('providers');
  const [workspace, setWorkspace] = useState('');
  const onSavedRef = useRef(onSaved);
  onSavedRef.current = onSaved;

  const current = section ?? ownSection;
  const go = setSection ?? setOwnSection;

  const setWorking = useCallback((d: FileSettings) => {
    workingRef.current = d;
    setWorkingState(d);
  }, []);

  const edit = useCallback(
    (fn: (d: FileSettings) => FileSettings) => {
      const cur = workingRef.current;
      if (!cur) return;
      setWorking(fn(cur));
      setSavedMsg('');
    },
    [setWorking],
  );
  const editQuiet = useCallback(
    (fn: (d: FileSettings) => FileSettings) => {
      const cur = workingRef.current;
      if (cur) setWorking(fn(cur));
    },
    [setWorking],
  );
  const confirm = useCallback(
    (d: FileSettings) => {
      confirmedRef.current = d;
      setWorking(d);
    },
    [setWorking],
  );

  useEffect(() => {
    let alive = true;
    client
      .getSettings()
      .then((d) => {
        if (!alive) return;
        confirmedRef.current = d;
        setWorking(d);
      })
      .catch(() => {
        /* stays at "Loading…" */
      });
    client
      .getState()
      .then((st) => alive && setWorkspace(st.workspace?.root || st.workspace?.id || ''))
      .catch(() => {});
    return () => {
      alive = false;
    };
  }, [client, setWorking]);

  const sap = useSAPConnections({
    client,
    doc: working,
    current: () => workingRef.current,
    stage: edit,
    confirm,
    replaceWorking: setWorking,
    onSaved: (d) => onSavedRef.current(d),
    onConnected,
  });

  const save = async () => {
    if (savingRef.current) return;
    const edited = workingRef.current;
    if (!edited) return;
    const sent = withSAPDefaults(edited);
    savingRef.current = true;
    setSaving(true);
    setSavedMsg('');
    try {
      const saved = await client.saveSettings(sent);
      confirmedRef.current = saved;
      onSavedRef.current(saved);
      // Edits made while the save ran stay on top of the new baseline, still unsaved.
      if (workingRef.current === edited) {
        setWorking(saved);
        setSavedMsg('All changes saved');
      }
    } catch (err) {
      setSavedMsg(`save failed: ${errorMessage(err)}`);
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const discard = () => {
    if (!confirmedRef.current) return;
    setWorking(confirmedRef.current);
    setSavedMsg('');
  };

  if (!working) return <div className="settings settings--loading">Loading…</div>;
  if (!activeProvider(working)) {
    return <div className="settings settings--empty">No LLM provider configured.</div>;
  }

  const dirty = settingsDirty(working, confirmedRef.current);
  const sections = SETTINGS_SECTIONS.filter((s) => s.id !== 'updates' || updater);
  const failed = savedMsg.startsWith('save failed');

  return (
    <div className="settings">
      <header className="settings__head">
        <h2>Settings</h2>
        <p className="settings__desc">
          Workspace connections, models, and preferences. Pick a section, make changes, then Save
          once — the bar tracks unsaved edits across every panel.
        </p>
      </header>
      <div className="settings__body">
        <nav className="settings__nav" aria-label="Settings sections">
          <ul>
            {sections.map((s) => (
              <li key={s.id}>
                <button
                  type="button"
                  className="settings__navbtn"
                  aria-current={s.id === current ? 'page' : undefined}
                  onClick={() => go(s.id)}
                >
                  <Icon name={s.icon} size={18} />
                  <span className="settings__navlabel">{s.label}</span>
                  <span className="settings__navhint">{s.hint}</span>
                </button>
              </li>
            ))}
          </ul>
        </nav>
        <div className="settings__panels">
          <Panel
            id="providers"
            current={current}
            title="AI Providers"
            description="Configure the LLM endpoint, model, and auth. Discover models to verify the connection. Works with OpenAI, Anthropic, Gemini, LLM Gateway, Azure OpenAI, Ollama, LM Studio, vLLM, LocalAI, and more."
          >
            <ProvidersPanel client={client} doc={working} edit={edit} editQuiet={editQuiet} />
          </Panel>
          <Panel
            id="sap"
            current={current}
            title="SAP Connections"
            description="Add SAP systems and pick an auth method. Connect saves the row active and relaunches the engine so SAP_* env takes effect."
          >
            <SAPPanel client={client} sap={sap} workspace={workspace} />
          </Panel>
          <Panel
            id="connectors"
            current={current}
            title="Connectors"
            description="Add external integrations — Jira tickets, Teams meetings, MCP tools. Each row is a draft until you Save; the token is masked on load and reconciled on save (re-type to replace)."
          >
            <ConnectorsPanel client={client} doc={working} edit={edit} />
          </Panel>
          <Panel
            id="models"
            current={current}
            title="Models"
            description="Manage OCR and LLM models pulled from Hugging Face via bundled Ollama. Add by name + URL, mark OCR or LLM, then download."
          >
            <ModelsPanel client={client} doc={working} edit={edit} />
          </Panel>
          <Panel
            id="chat"
            current={current}
            title="Chat"
            description="How the assistant picks a skill when you send a message without choosing one."
          >
            <ChatSection doc={working} edit={edit} />
          </Panel>
          <Panel
            id="appearance"
            current={current}
            title="Appearance"
            description="Recolor the shell — accent, ink, and surfaces. Pick a theme and Save to apply it."
          >
            <AppearanceSection doc={working} edit={edit} />
          </Panel>
          <Panel
            id="websearch"
            current={current}
            title="Web search"
            description="Backends the assistant uses for external web facts (SAP notes, release info, library docs). Off by default."
          >
            <fieldset className="settings__group">
              <legend>Web search</legend>
              <WebSearchSettings
                value={working.webSearch ?? EMPTY_WEB_SEARCH}
                onChange={(next) => edit((d) => ({ ...d, webSearch: next }))}
              />
            </fieldset>
            <fieldset className="settings__group">
              <legend>Screenshot overlay</legend>
              <OverlaySettings />
            </fieldset>
          </Panel>
          {updater && (
            <Panel
              id="updates"
              current={current}
              title="Updates"
              description="Configure release checks and private-channel credentials."
            >
              <UpdatesCard updater={updater} />
            </Panel>
          )}
          <Panel
            id="developer"
            current={current}
            title="Developer"
            description="Surface the logs console and Developer tab in this build."
          >
            <DeveloperSection doc={working} edit={edit} />
          </Panel>
        </div>
      </div>

      <div className={`settings__savebar${dirty ? ' is-dirty' : ''}`}>
        <div className="settings__statusslot">
          {/* Always mounted: a live region that appears together with its text is often not read. */}
          <div
            className={savedMsg ? `settings__saved${failed ? ' is-error' : ''}` : undefined}
            role="status"
            aria-live="polite"
          >
            {savedMsg && (
              <>
                <Icon name={failed ? 'error' : 'check'} size={16} />
                <span>{savedMsg}</span>
              </>
            )}
          </div>
          {!savedMsg && (
            <div className="settings__pending">
              <span className={`settings__dot${dirty ? ' is-lit' : ''}`} aria-hidden="true" />
              <span>{dirty ? 'Unsaved changes' : 'No pending changes'}</span>
            </div>
          )}
        </div>
        <div className="settings__saveactions">
          {dirty && !saving && (
            <button type="button" className="btn btn--ghost" onClick={discard}>
              Discard
            </button>
          )}
          <button
            type="button"
            // Still pressable with nothing pending (the document is then confirmed),
            // but only pending edits make it the bar's call to action.
            className={dirty ? 'btn btn--primary is-highlighted' : 'btn'}
            disabled={saving}
            onClick={() => void save()}
          >
            {saving ? 'Saving…' : 'Save changes'}
          </button>
        </div>
      </div>
    </div>
  );
}
