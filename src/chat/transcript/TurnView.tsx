import { memo, useCallback, useRef } from 'react';
import type { ChatTurn, InviteProposal } from '../../api';
import { CopyButton, Icon, useRevealGrace } from '../../kit';
import { breakLongRuns } from '../markdown';
import { InviteCard } from './InviteCard';
import { MessageText } from './MessageText';
import { PlanApprovalCard } from './PlanApprovalCard';
import { ToolCard } from './ToolCard';
import { WorkingStatus } from './WorkingStatus';

export interface TurnViewProps {
  turn: ChatTurn;
  isLast: boolean;
  /** The chat's reply stream is running. */
  busy: boolean;
  onRegenerate: () => void;
  systemLabelForId: (id?: string) => string;
  onApprovePlan?: (turnId: string, approvedText: string) => void;
  onCancelPlan?: (turnId: string) => void;
  onAcceptInvite?: (turnId: string, proposal: InviteProposal) => void;
  onDismissInvite?: (turnId: string) => void;
}

/** The record of a user turn's file attachments: never a tool card, never a running tool. */
export const ATTACHED_TOOL = 'attached';

// Streamed deltas re-render the turn; the copy buttons need not follow every one.
const StableCopy = memo(CopyButton);

/** A copy source that reads the latest text without changing identity. */
function useLatestText(text: string): () => string {
  const ref = useRef(text);
  ref.current = text;
  return useCallback(() => ref.current, []);
}

function UserTurn({ turn }: { turn: ChatTurn }) {
  const { revealed, bind } = useRevealGrace();
  const getText = useLatestText(turn.content);
  return (
    <div className="turn turn--user" {...bind}>
      <div className="turn__bubble turn__bubble--user">{breakLongRuns(turn.content)}</div>
      <div className={`turn__tools${revealed ? ' is-revealed' : ''}`}>
        <StableCopy icon label="copy prompt" getText={getText} />
      </div>
    </div>
  );
}

function AssistantTurn(props: TurnViewProps) {
  const { turn, isLast, busy, onRegenerate, systemLabelForId } = props;
  const { onApprovePlan, onCancelPlan, onAcceptInvite, onDismissInvite } = props;
  const { revealed, bind } = useRevealGrace();
  const getText = useLatestText(turn.content);
  const tools = (turn.tools ?? []).filter((t) => t.toolName !== ATTACHED_TOOL);
  const planPending = turn.plan?.status === 'pending';
  const invite = turn.invite;
  const canRegenerate = isLast && !turn.pending && !busy && !planPending;
  return (
    <div className="turn turn--assistant">
      {tools.map((t) => (
        <ToolCard
          key={t.toolCallId}
          tool={t}
          running={!!turn.pending && (t.result === undefined || t.result === null)}
          systemLabelForId={systemLabelForId}
        />
      ))}
      {turn.content !== '' && (
        <div className="turn__reply" {...bind}>
          {/* Busy on the streaming text only: a busy ancestor would mute the status line. */}
          <div
            className="turn__bubble turn__bubble--assistant"
            aria-busy={turn.pending ? true : undefined}
          >
            <MessageText text={turn.content} />
            {turn.pending && <span className="turn__cursor" aria-hidden="true" />}
          </div>
          <div className={`turn__tools${revealed ? ' is-revealed' : ''}`}>
            <StableCopy icon label="copy reply" getText={getText} />
          </div>
        </div>
      )}
      {planPending && onApprovePlan && onCancelPlan && (
        <PlanApprovalCard
          text={turn.plan?.text ?? ''}
          busy={busy}
          onApprove={(text) => onApprovePlan(turn.id, text)}
          onCancel={() => onCancelPlan(turn.id)}
        />
      )}
      {invite?.status === 'pending' && invite.proposal && onAcceptInvite && onDismissInvite && (
        <InviteCard
          proposal={invite.proposal}
          busy={busy}
          onAccept={() => onAcceptInvite(turn.id, invite.proposal)}
          onDismiss={() => onDismissInvite(turn.id)}
        />
      )}
      {turn.pending && <WorkingStatus turn={turn} systemLabelForId={systemLabelForId} />}
      {turn.stopped && (
        <div className="turn__stopped">
          <Icon name="stopped" size={12} /> stopped
        </div>
      )}
      {turn.error && (
        <div className="turn__error" role="alert">
          <Icon name="error" size={14} /> {turn.error}
        </div>
      )}
      {canRegenerate && (
        <button
          type="button"
          className="btn btn--ghost turn__regenerate"
          aria-label="regenerate reply"
          onClick={() => onRegenerate()}
        >
          <Icon name="regenerate" size={14} /> regenerate
        </button>
      )}
    </div>
  );
}

/** One turn; memoised so a streamed delta re-renders only the turn it patches. */
export const TurnView = memo(function TurnView(props: TurnViewProps) {
  return props.turn.role === 'user' ? <UserTurn turn={props.turn} /> : <AssistantTurn {...props} />;
});
