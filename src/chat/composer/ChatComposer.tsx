import {
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import type { Agent, AutoSkillSkip, ConnectorSummary, SAPSystem, Skill } from '../../api';
import { CatalogIcon, Icon, useStoreSelector, type ValueStore } from '../../kit';
import { SystemMultiSelect, systemLabel } from '../../settings';
import { autoGrow, growToFit } from './autoGrow';
import { ChatAddMenu } from './ChatAddMenu';
import { ChatComposerConfig } from './ChatComposerConfig';
import { ContextChip } from './ContextChip';
import { MentionPopover } from './lazyParts';
import {
  buildMentionList,
  clampHighlight,
  MENTION_LIST_ID,
  moveHighlight,
  type MentionItem,
} from './mentions';
import { autoSkillTooltip, connectorName, skipTooltip } from './menuRules';
import { ModelMenu, type ModelMenuGroup } from './ModelMenu';
import { useCaretCoords } from './useCaretCoords';
import { useMentionTrigger } from './useMentionTrigger';

export interface ComposerAttachment {
  id?: string;
  name: string;
  ocrPending?: boolean;
  text?: string;
}

export interface ComposerAddMenu {
  skills: Skill[];
  agents: Agent[];
  connectors?: ConnectorSummary[];
  selectedSkillIds?: string[];
  selectedAgentIds?: string[];
  selectedConnectorIds?: string[];
  onToggleSkill?: (id: string) => void;
  onToggleAgent?: (id: string) => void;
  onToggleConnector?: (id: string) => void;
}

export interface ComposerModel {
  value: string;
  groups: ModelMenuGroup[];
  triggerModel: string;
  triggerProvider?: string;
  onChange: (value: string) => void;
}

export interface ChatComposerProps {
  /** The draft: the text area writes what is typed and shows every write from elsewhere. */
  draft: ValueStore<string>;
  textareaRef: RefObject<HTMLTextAreaElement | null>;
  placeholder: string;
  llmReady?: boolean;
  busy: boolean;
  onSend: () => void;
  onStop: () => void;
  sendDisabledReason: string;
  attachments: ComposerAttachment[];
  onRemoveAttachment: (index: number) => void;
  onPickFiles: (files: FileList | File[] | null) => void;
  fileInputRef: RefObject<HTMLInputElement | null>;
  addMenu: ComposerAddMenu;
  onClearMentionToken?: (startIndex: number, caretIndex: number) => void;
  attachedSkills?: { id: string; title: string; icon?: string }[];
  attachedAgents?: { id: string; title: string; icon?: string; persona?: string }[];
  systems: SAPSystem[];
  selectedSystemIds: string[];
  onSystemIdsChange: (ids: string[]) => void;
  onAddSystem: () => void;
  noConnectedSystemHint?: string;
  onConnectorIdsChange?: (ids: string[]) => void;
  autoSkill?: { title: string; icon: string; reason?: string; confidence?: number } | null;
  onClearAutoSkill: () => void;
  autoSkillSkip?: AutoSkillSkip | null;
  onDismissAutoSkillSkip?: () => void;
  planMode: boolean;
  onPlanModeChange: (on: boolean) => void;
  webSearch?: boolean;
  onWebSearchChange?: (on: boolean) => void;
  webSearchAvailable?: boolean;
  autoSkillEnabled: boolean;
  onToggleAutoSkill: (on: boolean) => void;
  model: ComposerModel;
  contextTokens?: number;
  contextWindow?: number;
  contextModelId?: string;
  contextCalibrated?: boolean;
  contextUsage?: { prompt: number; completion: number; total: number };
  onCompactNow?: () => void;
  /** Manual compaction is refused while a reply streams. */
  compactDisabled?: boolean;
  /** A gauge the caller keeps live itself, drawn in place of one from the context figures. */
  contextGauge?: ReactNode;
}

const REASON_ID = 'composer-send-reason';

const isEmpty = (text: string) => text === '';

/**
 * Keeps the text area and the draft the same without a render per key: typing writes the
 * draft, a write from elsewhere (a send, a starter, a mention) sets the area's value, and
 * the area grows or shrinks with it. Growing text reads only the area's own scroll height.
 */
function useDraftArea(draft: ValueStore<string>, ref: RefObject<HTMLTextAreaElement | null>) {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    let length = -1;
    const sync = () => {
      const text = draft.getSnapshot();
      if (el.value !== text) el.value = text;
      if (text.length < length || length < 0) autoGrow(el);
      else growToFit(el);
      length = text.length;
    };
    sync();
    return draft.subscribe(sync);
  }, [draft, ref]);
}

const hasFiles = (dt: DataTransfer | null) => !!dt && Array.from(dt.types ?? []).includes('Files');

function ChipClose({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      className="chip__close"
      aria-label={label}
      title={label}
      onClick={onClick}
    >
      <Icon name="close" size={10} />
    </button>
  );
}

/** The message input: text, chips of what is attached, and the footer controls. */
export function ChatComposer(p: ChatComposerProps) {
  const { textareaRef, addMenu, busy, draft } = p;
  // What the chips and the footer show; a key changes none of it, so they skip its render.
  const { placeholder: _placeholder, ...rest } = p;
  // First, so that the area holds a write from elsewhere before the mention scan reads it.
  useDraftArea(draft, textareaRef);
  const empty = useStoreSelector(draft, isEmpty);
  const scan = useMentionTrigger(textareaRef, draft);
  const [dismissedAt, setDismissedAt] = useState<number | null>(null);
  const [highlight, setHighlight] = useState(0);
  const [dragDepth, setDragDepth] = useState(0);
  const popupRef = useRef<HTMLDivElement>(null);
  // The text area is disabled while a reply streams, which takes the focus away; a
  // keyboard send gets it back once the reply has ended, unless the user moved on.
  const refocus = useRef(false);
  useEffect(() => {
    if (busy || !refocus.current) return;
    refocus.current = false;
    const active = document.activeElement;
    if (!active || active === document.body) textareaRef.current?.focus();
  }, [busy, textareaRef]);

  const popupOpen = scan.open && scan.startIndex !== dismissedAt;
  const items = useMemo(
    () =>
      popupOpen
        ? buildMentionList(addMenu.skills, addMenu.agents, addMenu.connectors ?? [], scan.query)
        : [],
    [popupOpen, addMenu.skills, addMenu.agents, addMenu.connectors, scan.query],
  );
  const caret = useCaretCoords(textareaRef, popupOpen ? scan.startIndex : -1);

  // A new query starts at the first row; a shorter list pulls the highlight in.
  useEffect(() => setHighlight(0), [scan.query]);
  const hl = clampHighlight(highlight, items.length);

  useEffect(() => {
    if (!popupOpen) return;
    const onDown = (e: MouseEvent) => {
      if (popupRef.current?.contains(e.target as Node)) return;
      setDismissedAt(scan.startIndex);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [popupOpen, scan.startIndex]);

  const choose = (item: MentionItem) => {
    const el = textareaRef.current;
    const caretAt = el?.selectionStart ?? draft.getSnapshot().length;
    const selected =
      item.kind === 'skill'
        ? addMenu.selectedSkillIds
        : item.kind === 'agent'
          ? addMenu.selectedAgentIds
          : addMenu.selectedConnectorIds;
    if (!(selected ?? []).includes(item.id)) {
      const toggle =
        item.kind === 'skill'
          ? addMenu.onToggleSkill
          : item.kind === 'agent'
            ? addMenu.onToggleAgent
            : addMenu.onToggleConnector;
      toggle?.(item.id);
    }
    p.onClearMentionToken?.(scan.startIndex, caretAt);
    setDismissedAt(null);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    // Enter that confirms an input method's composition is not a send.
    if (e.nativeEvent.isComposing || e.keyCode === 229) return;
    if (popupOpen) {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        setHighlight(moveHighlight(hl, items.length, e.key === 'ArrowDown' ? 1 : -1));
        return;
      }
      if (e.key === 'Escape') {
        e.preventDefault();
        setDismissedAt(scan.startIndex);
        return;
      }
      if (e.key === 'Enter' || e.key === 'Tab') {
        const item = items[hl];
        if (item) {
          e.preventDefault();
          choose(item);
          return;
        }
        setDismissedAt(scan.startIndex);
      }
    }
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      refocus.current = true;
      p.onSend();
    }
  };

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = e.clipboardData?.files;
    if (files && files.length > 0) {
      e.preventDefault();
      p.onPickFiles(files);
    }
  };

  const drag = {
    onDragEnter: (e: DragEvent) => {
      if (!hasFiles(e.dataTransfer)) return;
      e.preventDefault();
      setDragDepth((d) => d + 1);
    },
    onDragLeave: (e: DragEvent) => {
      if (!hasFiles(e.dataTransfer)) return;
      setDragDepth((d) => Math.max(0, d - 1));
    },
    onDragOver: (e: DragEvent) => {
      if (!hasFiles(e.dataTransfer)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    },
    onDrop: (e: DragEvent) => {
      if (!hasFiles(e.dataTransfer)) return;
      e.preventDefault();
      setDragDepth(0);
      p.onPickFiles(e.dataTransfer.files);
    },
  };

  const reason = p.sendDisabledReason;

  return (
    <form
      className={`composer${dragDepth > 0 ? ' is-dropping' : ''}`}
      aria-label="Message composer"
      onSubmit={(e) => {
        e.preventDefault();
        p.onSend();
      }}
      {...drag}
    >
      <textarea
        id="composer-input"
        ref={textareaRef}
        className="composer__input"
        rows={1}
        aria-label="Message the assistant"
        aria-describedby={reason ? REASON_ID : undefined}
        aria-autocomplete="list"
        aria-controls={popupOpen && items.length > 0 ? MENTION_LIST_ID : undefined}
        aria-activedescendant={popupOpen && items.length > 0 ? `mention-${hl}` : undefined}
        // Only while empty, where it shows: the browser restyles a present placeholder on
        // every key, shown or not.
        placeholder={empty ? p.placeholder : undefined}
        disabled={busy}
        onChange={(e) => draft.set(e.target.value)}
        onKeyDown={onKeyDown}
        onPaste={onPaste}
      />
      {popupOpen && (
        <div ref={popupRef}>
          <MentionPopover
            items={items}
            highlightedIndex={hl}
            onSelect={choose}
            onHover={setHighlight}
            onClose={() => setDismissedAt(scan.startIndex)}
            caretCoords={caret}
            lineHeightOf={() => {
              const el = textareaRef.current;
              return el ? parseFloat(getComputedStyle(el).lineHeight) : NaN;
            }}
          />
        </div>
      )}
      <ComposerChips {...rest} />
      <ComposerBar {...rest} />
    </form>
  );
}

type RowProps = Omit<ChatComposerProps, 'placeholder'>;

/** What goes with the next message: files, systems, connectors, agents, skills, plan mode. */
const ComposerChips = memo(function ComposerChips(p: RowProps) {
  const { addMenu } = p;
  const systemChips = p.selectedSystemIds
    .map((id) => p.systems.find((s) => s.id === id))
    .filter((s): s is SAPSystem => !!s);
  const selectedConnectors = addMenu.selectedConnectorIds ?? [];
  const connectorChips = (addMenu.connectors ?? []).filter((c) =>
    selectedConnectors.includes(c.id),
  );
  const skills = p.attachedSkills ?? [];
  const agents = p.attachedAgents ?? [];
  const showRow =
    p.attachments.length > 0 ||
    systemChips.length > 0 ||
    connectorChips.length > 0 ||
    skills.length > 0 ||
    agents.length > 0 ||
    !!p.autoSkill ||
    !!p.autoSkillSkip ||
    p.planMode;
  if (!showRow) return null;
  return (
    <div className="composer__chips" aria-label="Attached to the next message" role="group">
      {p.attachments.map((a, i) => (
        <span key={`${a.id ?? a.name}-${i}`} className="chip chip--file" title={a.name}>
          <Icon name="attach" size={12} />
          <span className="chip__label">{a.name}</span>
          {a.ocrPending && <span className="chip__note">reading…</span>}
          <ChipClose label="remove attachment" onClick={() => p.onRemoveAttachment(i)} />
        </span>
      ))}
      {systemChips.map((s) => {
        const label = systemLabel(s);
        return (
          <span key={s.id} className="chip chip--system" title={label}>
            <Icon name="system-on" size={12} />
            <span className="chip__label">{label}</span>
            <ChipClose
              label={`Remove ${label}`}
              onClick={() => p.onSystemIdsChange(p.selectedSystemIds.filter((x) => x !== s.id))}
            />
          </span>
        );
      })}
      {connectorChips.map((c) => {
        const label = connectorName(c);
        return (
          <span key={c.id} className="chip chip--connector" title={`Connector — ${label}`}>
            <Icon name="plug" size={12} />
            <span className="chip__label">{label}</span>
            <ChipClose
              label={`Remove ${label}`}
              onClick={() => p.onConnectorIdsChange?.(selectedConnectors.filter((x) => x !== c.id))}
            />
          </span>
        );
      })}
      {agents.map((a) => (
        <span key={a.id} className="chip chip--agent" title={`Agent — ${a.title}`}>
          <CatalogIcon emoji={a.icon ?? ''} size={12} />
          <span className="chip__label">{a.title}</span>
          {a.persona && <span className="chip__note">{a.persona}</span>}
          <ChipClose
            label={`Remove agent ${a.title}`}
            onClick={() => addMenu.onToggleAgent?.(a.id)}
          />
        </span>
      ))}
      {skills.map((s) => (
        <span key={s.id} className="chip chip--skill" title={`Skill — ${s.title}`}>
          <CatalogIcon emoji={s.icon ?? ''} size={12} />
          <span className="chip__label">{s.title}</span>
          <ChipClose
            label={`Remove skill ${s.title}`}
            onClick={() => addMenu.onToggleSkill?.(s.id)}
          />
        </span>
      ))}
      {p.autoSkill ? (
        <span
          className="chip chip--auto"
          title={autoSkillTooltip(p.autoSkill.reason, p.autoSkill.confidence)}
        >
          <CatalogIcon emoji={p.autoSkill.icon} size={12} />
          <span className="chip__label">{p.autoSkill.title}</span>
          <span className="chip__badge">auto</span>
          <ChipClose label="clear auto skill" onClick={p.onClearAutoSkill} />
        </span>
      ) : (
        p.autoSkillSkip && (
          <span className="chip chip--hint" title={skipTooltip(p.autoSkillSkip)}>
            <span className="chip__label">{p.autoSkillSkip.reason || 'No auto match'}</span>
            {typeof p.autoSkillSkip.confidence === 'number' && (
              <span className="chip__badge">{Math.round(p.autoSkillSkip.confidence * 100)}%</span>
            )}
            {p.onDismissAutoSkillSkip && (
              <ChipClose label="Dismiss auto-skill hint" onClick={p.onDismissAutoSkillSkip} />
            )}
          </span>
        )
      )}
      {p.planMode && (
        <button
          type="button"
          className="chip chip--plan"
          aria-label="Plan mode is on — click to exit"
          title="Plan mode is on: the next send researches read-only and proposes a plan. Click to turn off."
          onClick={() => p.onPlanModeChange(false)}
        >
          <Icon name="plan" size={12} /> Plan
        </button>
      )}
    </div>
  );
});

/** The footer: the add menu, systems, the gauge, run options, the model and send or stop. */
const ComposerBar = memo(function ComposerBar(p: RowProps) {
  const { addMenu, busy } = p;
  const reason = p.sendDisabledReason;
  return (
    <div className="composer__bar">
      <div className="composer__left">
        <ChatAddMenu
          {...addMenu}
          disabled={busy}
          dropUp
          onAttachFile={() => p.fileInputRef.current?.click()}
        />
        <input
          ref={p.fileInputRef}
          type="file"
          multiple
          hidden
          aria-label="Attach files"
          onChange={(e) => {
            p.onPickFiles(e.target.files ? Array.from(e.target.files) : null);
            e.target.value = '';
          }}
        />
        {p.systems.length > 0 ? (
          <SystemMultiSelect
            systems={p.systems}
            selectedIds={p.selectedSystemIds}
            onChange={p.onSystemIdsChange}
            disabled={busy}
            dropUp
          />
        ) : p.noConnectedSystemHint ? (
          <button
            type="button"
            className="chip"
            aria-label="Connect SAP system"
            title={p.noConnectedSystemHint}
            onClick={p.onAddSystem}
          >
            <Icon name="system-off" size={12} /> Connect system
          </button>
        ) : (
          <button
            type="button"
            className="chip"
            aria-label="Add SAP system"
            title="No SAP system configured — add one in Settings"
            onClick={p.onAddSystem}
          >
            <Icon name="system-off" size={12} /> System
          </button>
        )}
        {p.contextGauge}
        {p.contextGauge === undefined && (p.contextWindow ?? 0) > 0 && (
          <ContextChip
            tokens={p.contextTokens ?? 0}
            window={p.contextWindow!}
            modelId={p.contextModelId ?? ''}
            calibrated={p.contextCalibrated}
            usage={p.contextUsage}
            onClick={p.onCompactNow}
            disabled={p.compactDisabled}
          />
        )}
        <ChatComposerConfig
          autoSkillEnabled={p.autoSkillEnabled}
          onToggleAutoSkill={p.onToggleAutoSkill}
          planMode={p.planMode}
          onTogglePlanMode={p.onPlanModeChange}
          webSearch={p.webSearch}
          onToggleWebSearch={p.onWebSearchChange}
          webSearchAvailable={p.webSearchAvailable}
          dropUp
        />
      </div>
      <div className="composer__right">
        <ModelMenu {...p.model} disabled={busy} preferPlacement="up" />
        {busy ? (
          <button
            type="button"
            className="btn btn--primary composer__send"
            title="Stop generating"
            aria-describedby={REASON_ID}
            onClick={p.onStop}
          >
            <Icon name="stopped" size={16} />
            <span className="visually-hidden">Stop</span>
          </button>
        ) : (
          <button
            type="submit"
            className="btn btn--primary composer__send"
            title={reason || 'Send message'}
            aria-describedby={REASON_ID}
            disabled={reason !== ''}
          >
            <Icon name="send" size={16} />
            <span className="visually-hidden">Send</span>
          </button>
        )}
        <span id={REASON_ID} className="visually-hidden">
          {reason}
        </span>
      </div>
    </div>
  );
});
